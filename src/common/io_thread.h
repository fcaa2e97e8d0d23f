// A thread of its own for one file's transfers, one at a time, so that the copy between a buffer
// and the file's pages overlaps the compiling: the assembly file's full buffers are written on
// one. (The source is read on the run's own thread.)
#pragma once

#include <cstddef>
#ifndef VORNC_ONE_THREAD
#include <condition_variable>
#include <mutex>
#include <thread>
#endif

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

#ifdef VORNC_ONE_THREAD
// Without threads (the wasm build) a transfer is done at once when it begins; its result is
// given by Wait, as the thread's would be.
class IoThread {
 public:
  void Begin(const Transfer& transfer) { result_ = transfer.run(transfer); }
  long Wait() { return result_; }

 private:
  long result_ = 0;
};
#else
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
#endif

}  // namespace vornc
