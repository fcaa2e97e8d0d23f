// The closing report of declared variables.
#pragma once

namespace vornc {

// Lists every entry of the variable table on the console, in declaration order.
void ReportVariables();

}  // namespace vornc
