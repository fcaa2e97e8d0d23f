/*
 * Writes whole buffers to a descriptor and runs transfers one at a time on a second thread. Begin
 * sets busy_ and Serve clears it once result_ is in place, both under mutex_, so Wait never sees
 * one without the other.
 */
#include "common/io_thread.h"

#include <unistd.h>
#include <cerrno>

#include "common/io_error.h"

namespace vornc {

int WriteAll(int fd, const char* data, std::size_t size) {
  while (size > 0) {
    ssize_t written = ::write(fd, data, size);
    if (written < 0) {
      if (errno == EINTR) continue;
      return IoErrorCode(errno);
    }
    // A write of nothing would leave size unchanged and the loop without an end.
    if (written == 0) return kShortWriteCode;
    data += written;
    size -= static_cast<std::size_t>(written);
  }
  return 0;
}

#ifndef VORNC_ONE_THREAD
IoThread::~IoThread() {
  if (!thread_.joinable()) return;
  {
    std::lock_guard lock(mutex_);
    quit_ = true;
  }
  changed_.notify_all();
  thread_.join();
}

void IoThread::Begin(const Transfer& transfer) {
  {
    std::lock_guard lock(mutex_);
    transfer_ = transfer;
    busy_ = true;
    result_ = 0;
  }
  if (!thread_.joinable()) {
    // No notify is needed here: busy_ is already set, and Serve tests it before it sleeps.
    thread_ = std::thread(&IoThread::Serve, this);
    return;
  }
  changed_.notify_all();
}

long IoThread::Wait() {
  std::unique_lock lock(mutex_);
  changed_.wait(lock, [this] { return !busy_; });
  return result_;
}

void IoThread::Serve() {
  std::unique_lock lock(mutex_);
  for (;;) {
    changed_.wait(lock, [this] { return busy_ || quit_; });
    // A pending transfer goes before quit_, so one begun before the destructor ran is still
    // carried out.
    if (!busy_) return;
    const Transfer transfer = transfer_;
    lock.unlock();
    const long result = transfer.run(transfer);
    lock.lock();
    result_ = result;
    busy_ = false;
    changed_.notify_all();
  }
}
#endif

}  // namespace vornc
