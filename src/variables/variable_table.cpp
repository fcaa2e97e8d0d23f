#include "variables/variable_table.h"

#include <memory>
#include <unordered_set>

#include "common/failure.h"
#include "common/state.h"

namespace vornc {

std::vector<VariableEntry> VariableTable;

namespace {

// Distinct names, each stored once; entries with a repeated name share its storage.
std::unordered_set<std::string_view> DistinctNames;

// The bytes of the distinct names, in blocks that never move once written.
constexpr std::size_t kNameBlockSize = 64 * 1024;
std::vector<std::unique_ptr<char[]>> NameBlocks;
std::size_t NameBlockUsed = kNameBlockSize;

std::string_view StoreName(std::string_view name) {
  if (kNameBlockSize - NameBlockUsed < name.size()) {
    NameBlocks.push_back(std::make_unique<char[]>(kNameBlockSize));
    NameBlockUsed = 0;
  }
  char* place = NameBlocks.back().get() + NameBlockUsed;
  for (std::size_t i = 0; i < name.size(); ++i) place[i] = name[i];
  NameBlockUsed += name.size();
  return {place, name.size()};
}

}  // namespace

void AddVariable(std::string_view name, char kind) {
  auto found = DistinctNames.find(name);
  std::string_view stored = found != DistinctNames.end() ? *found : *DistinctNames.insert(StoreName(name)).first;
  VariableTable.push_back({stored, kind});
}

bool IsDeclared(std::string_view name) { return DistinctNames.contains(name); }

void CheckDefined(std::string_view name) {
  if (IsDeclared(name)) return;
  Console.Put("Variable ");
  Console.Put(name);
  Console.Put(" at line ");
  Console.PutNumber(LineNumber - 1);
  Console.Put(" not defined!");
  Console.EndLine();
  StopRun(1);
}

void ResetVariables() {
  VariableTable.clear();
  DistinctNames.clear();
  NameBlocks.clear();
  NameBlockUsed = kNameBlockSize;
}

}  // namespace vornc
