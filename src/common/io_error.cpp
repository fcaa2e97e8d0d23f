/*
 * Sorts host error numbers into the few codes of the run-time error line. OpenErrorCode settles
 * the one case that needs the path and leaves the rest to IoErrorCode.
 */
#include "common/io_error.h"

#include <sys/stat.h>
#include <cerrno>
#include <string>

namespace vornc {

namespace {

// Whether the directory part of path (everything before its last '/') exists.
bool DirectoryPartExists(const char* path) {
  std::string_view name(path);
  std::size_t slash = name.rfind('/');
  if (slash == std::string_view::npos) return true;
  // For "/a" the slash is at 0 and "/" itself is kept, since stat fails on an empty path.
  std::string directory(name.substr(0, slash == 0 ? 1 : slash));
  struct stat info {};
  return ::stat(directory.c_str(), &info) == 0;
}

}  // namespace

int IoErrorCode(int error_number) {
  switch (error_number) {
    case ENOENT:
      return 2;
    case ENOTDIR:
    case ENAMETOOLONG:
    case ELOOP:
      return 3;
    case EMFILE:
    case ENFILE:
      return 4;
    case EACCES:
    case EPERM:
    case EISDIR:
      return 5;
    case EBADF:
      return 6;
    case ENOSPC:
    case EDQUOT:
    case EFBIG:
    case EPIPE:
      return kShortWriteCode;
    case EROFS:
      return 150;
    default:
      return 162;
  }
}

int OpenErrorCode(int error_number, const char* path) {
  // With ENOENT, "out/a" gives 3 when "out" is absent and 2 when it exists.
  if (error_number == ENOENT && !DirectoryPartExists(path)) return 3;
  return IoErrorCode(error_number);
}

}  // namespace vornc
