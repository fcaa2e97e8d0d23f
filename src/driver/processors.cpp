#include "driver/processors.h"

#include <fcntl.h>
#include <sched.h>
#include <unistd.h>
#include <algorithm>
#include <cerrno>
#include <charconv>
#include <string>
#include <thread>

namespace vornc {

namespace {

// The whole of a small file of /proc or /sys; empty when it cannot be read.
std::string ReadSmallFile(const std::string& path) {
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return {};
  std::string text;
  char chunk[4096];
  for (;;) {
    const ssize_t got = ::read(fd, chunk, sizeof chunk);
    if (got < 0 && errno == EINTR) continue;
    if (got <= 0) break;
    text.append(chunk, static_cast<std::size_t>(got));
  }
  ::close(fd);
  return text;
}

// The lines of text, one after the other, to each.
template <typename Each>
void ForEachLine(std::string_view text, Each each) {
  while (!text.empty()) {
    const std::size_t end = std::min(text.find('\n'), text.size());
    each(text.substr(0, end));
    text.remove_prefix(std::min(end + 1, text.size()));
  }
}

// Where the cgroup v2 hierarchy is mounted, from /proc/self/mountinfo; empty when it is not.
std::string CgroupTwoMount() {
  std::string mount;
  ForEachLine(ReadSmallFile("/proc/self/mountinfo"), [&](std::string_view line) {
    // "ID PARENT MAJ:MIN ROOT MOUNT-POINT OPTIONS... - TYPE SOURCE SUPER-OPTIONS"
    const std::size_t dash = line.find(" - ");
    if (!mount.empty() || dash == std::string_view::npos ||
        line.substr(dash + 3).rfind("cgroup2 ", 0) != 0)
      return;
    std::string_view fields = line;
    for (int i = 0; i < 4; ++i) fields.remove_prefix(std::min(fields.find(' ') + 1, fields.size()));
    mount = std::string(fields.substr(0, fields.find(' ')));
  });
  return mount;
}

// The process's group in the cgroup v2 hierarchy ("0::PATH" in /proc/self/cgroup).
std::string CgroupTwoPath() {
  std::string path;
  ForEachLine(ReadSmallFile("/proc/self/cgroup"), [&](std::string_view line) {
    if (line.rfind("0::", 0) == 0) path = std::string(line.substr(3));
  });
  return path;
}

// The fewest processors a quota of the group or of a group above it allows; 0 for no quota.
int CgroupQuotaProcessors() {
  const std::string mount = CgroupTwoMount();
  if (mount.empty()) return 0;
  std::string group = CgroupTwoPath();
  int least = 0;
  for (;;) {
    const int allowed = QuotaProcessors(ReadSmallFile(mount + group + "/cpu.max"));
    if (allowed > 0 && (least == 0 || allowed < least)) least = allowed;
    const std::size_t slash = group.rfind('/');
    if (group.empty() || slash == std::string::npos) break;
    group.resize(slash);
  }
  return least;
}

}  // namespace

int QuotaProcessors(std::string_view cpu_max) {
  long long quota = 0;
  long long period = 0;
  const char* const end = cpu_max.data() + cpu_max.size();
  const auto [after_quota, quota_error] = std::from_chars(cpu_max.data(), end, quota);
  if (quota_error != std::errc() || after_quota == end || *after_quota != ' ')
    return 0;  // "max", or unreadable
  const auto [after_period, period_error] = std::from_chars(after_quota + 1, end, period);
  if (period_error != std::errc() || quota <= 0 || period <= 0) return 0;
  return static_cast<int>(std::min<long long>((quota + period - 1) / period, 1 << 20));
}

int UsableProcessors() {
  int processors = static_cast<int>(std::max(1u, std::thread::hardware_concurrency()));
  cpu_set_t set;
  CPU_ZERO(&set);
  if (::sched_getaffinity(0, sizeof set, &set) == 0) processors = std::max(1, CPU_COUNT(&set));
  const int quota = CgroupQuotaProcessors();
  return quota > 0 ? std::min(processors, quota) : processors;
}

}  // namespace vornc
