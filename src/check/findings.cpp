/*
 * Turns an exact, case-sensitive name into its finding, and guards the catalogue's order at
 * compile time.
 */
#include "check/findings.h"

namespace vorncheck {

// InfoOf indexes kFindings by enumeration value, so a misplaced entry would describe another
// finding.
static_assert(
    [] {
      for (std::size_t i = 0; i < kFindings.size(); ++i) {
        if (static_cast<std::size_t>(kFindings[i].finding) != i) return false;
      }
      return true;
    }(),
    "the catalogue is in the order of the enumeration");

std::optional<Finding> FindingNamed(std::string_view name) {
  for (const FindingInfo& info : kFindings) {
    if (info.name == name) return info.finding;
  }
  return std::nullopt;
}

}  // namespace vorncheck
