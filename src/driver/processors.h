// How many processors this process may use, which decides whether threads compile ahead.
#pragma once

#include <string_view>

namespace vornc {

// The processors of the process's affinity mask, fewer when a cgroup v2 quota (cpu.max of its
// group or of a group above it) allows less time than that; at least 1.
int UsableProcessors();

// The processors a cpu.max text ("QUOTA PERIOD" in microseconds, or "max PERIOD") allows,
// rounded up; 0 when it sets no limit or cannot be read.
int QuotaProcessors(std::string_view cpu_max);

}  // namespace vornc
