// The few POSIX calls the tools make that WASI leaves out, for the wasm build (the toolchain file
// cmake/wasm32-wasi.cmake puts this header in front of every source). WASI has no file modes, no
// process mask, no symbolic links the tools would resolve and no anonymous files, so these do the
// plain thing there: a file in /tmp stands in for an anonymous one. (posix_extras.cpp also gives
// the C++ runtime the one call of its own that the wasm32 libc++abi lacks.)
#pragma once

#include <sys/types.h>

#define MFD_CLOEXEC 1U
// WASI cannot copy a descriptor: fcntl refuses this one (EINVAL), so "-" for standard input
// cannot be read where a copy of it is made.
#ifndef F_DUPFD_CLOEXEC
#define F_DUPFD_CLOEXEC 1030
#endif

#ifdef __cplusplus
extern "C" {
#endif

// Creates and opens a new file, the pattern's last six X replaced by digits.
int mkstemp(char* pattern);
// A file in /tmp, already removed from its folder.
int memfd_create(const char* name, unsigned flags);
// Nothing to change: 0.
int fchmod(int fd, mode_t mode);
// No mask: 0 always.
mode_t umask(mode_t mask);
// A copy of path (in resolved, or newly allocated); NULL when no file has that name.
char* realpath(const char* path, char* resolved);

#ifdef __cplusplus
}
#endif
