/*
 * Prints the variable table on the console, one line per entry.
 */
#include "driver/report.h"

#include "common/state.h"
#include "variables/variable_table.h"

namespace vornc {

void ReportVariables() {
  Console.Put("Defined variables:");
  Console.EndLine();
  for (const VariableEntry& entry : VariableTable()) {
    Console.Put(entry.Name);
    Console.Put("\tis ");
    // Any kind other than kCharKind shows as integer.
    Console.Put(entry.Kind == kCharKind ? "char" : "integer");
    Console.EndLine();
  }
  // Put even when the table is empty.
  Console.EndLine();
}

}  // namespace vornc
