// Writing a buffer to a file on a thread of its own, so that the copy into the file's pages
// overlaps the compiling of the lines that follow. One write is under way at a time.
#pragma once

#include <condition_variable>
#include <cstddef>
#include <mutex>
#include <thread>

namespace vornc {

// Writes all of data to fd, again after an interruption; 0 or the error code of the failure.
int WriteAll(int fd, const char* data, std::size_t size);

class WriteBehind {
 public:
  WriteBehind() = default;
  WriteBehind(const WriteBehind&) = delete;
  WriteBehind& operator=(const WriteBehind&) = delete;
  ~WriteBehind();

  // Starts writing size bytes of data to fd; the thread is started on the first call. The
  // write before must have been waited for, and data must stay as it is until this one is.
  void Begin(int fd, const char* data, std::size_t size);
  // Waits for the write begun last: 0 or the error code of its failure (0 when there is none).
  int Wait();

 private:
  void Serve();

  std::thread thread_;
  std::mutex mutex_;
  std::condition_variable changed_;
  int fd_ = -1;
  const char* data_ = nullptr;
  std::size_t size_ = 0;
  bool busy_ = false;
  bool quit_ = false;
  int result_ = 0;
};

}  // namespace vornc
