/*
 * Hands one buffer at a time to a thread started on first use, and collects the result later.
 * Caller and thread share the request fields under one mutex: busy_ tells whose turn it is, and
 * one condition variable signals both new work and completion.
 */
#include "common/write_behind.h"

#include <cerrno>
#include <unistd.h>

#include "common/io_error.h"

namespace vornc {

int WriteAll(int fd, const char* data, std::size_t size) {
  while (size > 0) {
    ssize_t written = ::write(fd, data, size);
    if (written < 0) {
      if (errno == EINTR) continue;
      return IoErrorCode(errno);
    }
    if (written == 0) return kShortWriteCode;
    data += written;
    size -= static_cast<std::size_t>(written);
  }
  return 0;
}

WriteBehind::~WriteBehind() {
  if (!thread_.joinable()) return;
  {
    std::lock_guard lock(mutex_);
    quit_ = true;
  }
  changed_.notify_all();
  thread_.join();
}

void WriteBehind::Begin(int fd, const char* data, std::size_t size) {
  {
    std::lock_guard lock(mutex_);
    fd_ = fd;
    data_ = data;
    size_ = size;
    busy_ = true;
    result_ = 0;
  }
  if (!thread_.joinable()) {
    // No notification is needed here: busy_ is already set, so the new thread's first wait returns
    // at once.
    thread_ = std::thread(&WriteBehind::Serve, this);
    return;
  }
  changed_.notify_all();
}

int WriteBehind::Wait() {
  std::unique_lock lock(mutex_);
  changed_.wait(lock, [this] { return !busy_; });
  return result_;
}

void WriteBehind::Serve() {
  std::unique_lock lock(mutex_);
  for (;;) {
    changed_.wait(lock, [this] { return busy_ || quit_; });
    // Quitting waits until no write is pending, so the destructor's join lets the last one finish.
    if (!busy_) return;
    const int fd = fd_;
    const char* data = data_;
    const std::size_t size = size_;
    lock.unlock();
    const int result = WriteAll(fd, data, size);
    lock.lock();
    result_ = result;
    busy_ = false;
    changed_.notify_all();
  }
}

}  // namespace vornc
