// The few POSIX calls the tools make that WASI leaves out, for the wasm build (the toolchain file
// cmake/wasm32-wasi.cmake puts this header in front of every source). WASI has no file modes, no
// process mask, no symbolic links the tools would resolve and no anonymous files, so these do the
// plain thing there: a file in /tmp stands in for an anonymous one. (posix_extras.cpp also gives
// the C++ runtime the one call of its own that the wasm32 libc++abi lacks.)
#pragma once

#include <signal.h>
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

// No descriptor can be copied: -1 (ENOTSUP). Only a signal handler asks, and none ever runs.
int dup(int fd);
int dup2(int fd, int to);

// Signals. Nothing outside the instance sends one, so none is ever pending; a handler set with
// sigaction is the emulated signal()'s, which raise() calls, and the mask is only kept.
// wasi-libc's sigset_t is one byte: it holds signals 1 to 8, and the others are EINVAL to
// sigaddset and sigismember.
#ifndef SIG_BLOCK
#define SIG_BLOCK 0
#define SIG_UNBLOCK 1
#define SIG_SETMASK 2
#endif
struct sigaction {
  void (*sa_handler)(int);
  sigset_t sa_mask;
  int sa_flags;
};
int sigemptyset(sigset_t* set);
int sigaddset(sigset_t* set, int signal);
int sigismember(const sigset_t* set, int signal);
int sigprocmask(int how, const sigset_t* set, sigset_t* before);
int sigpending(sigset_t* set);
int sigaction(int signal, const struct sigaction* action, struct sigaction* before);

#ifdef __cplusplus
}
#endif
