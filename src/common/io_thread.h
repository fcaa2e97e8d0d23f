// A thread of its own for one file's transfers, one at a time, so that the copy between a buffer
// and the file's pages overlaps the compiling: the assembly file's full buffers are written on
// one. (The source is read on the run's own thread.)
#pragma once

#include <condition_variable>
#include <cstddef>
#include <mutex>
#include <thread>

namespace vornc {

// Writes all of data to fd, again after an interruption; 0 or the error code of the failure.
int WriteAll(int fd, const char* data, std::size_t size);

// A transfer between fd and size bytes at data; run does it and gives its result.
struct Transfer {
  long (*run)(const Transfer&);
  int fd;
  char* data;
  std::size_t size;
};

class IoThread {
 public:
  IoThread() = default;
  IoThread(const IoThread&) = delete;
  IoThread& operator=(const IoThread&) = delete;
  ~IoThread();

  // Starts the transfer; the thread is started on the first call. The transfer before must
  // have been waited for, and the buffer must be left alone until this one is.
  void Begin(const Transfer& transfer);
  // Waits for the transfer begun last and gives its result (0 when there is none).
  long Wait();

 private:
  void Serve();

  std::thread thread_;
  std::mutex mutex_;
  std::condition_variable changed_;
  Transfer transfer_{};
  bool busy_ = false;
  bool quit_ = false;
  long result_ = 0;
};

}  // namespace vornc
