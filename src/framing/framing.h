// The base protocol of the language server and of the debug adapter: messages on a byte
// stream, each a header block ("Content-Length: N", other fields, an empty line) and N bytes
// of JSON.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace framing {

// Where the bytes come from: standard input, or a text in memory (tests, the fuzzer).
class ByteSource {
 public:
  virtual ~ByteSource() = default;
  // Reads up to size bytes into buffer; the count read, 0 at the end of the stream.
  virtual std::size_t Read(char* buffer, std::size_t size) = 0;
};

// Reads a file descriptor; a failed read is the end of the stream.
class FdSource final : public ByteSource {
 public:
  explicit FdSource(int fd) : fd_(fd) {}
  std::size_t Read(char* buffer, std::size_t size) override;

 private:
  int fd_;
};

// Reads a text in memory.
class TextSource final : public ByteSource {
 public:
  explicit TextSource(std::string_view text) : text_(text) {}
  std::size_t Read(char* buffer, std::size_t size) override;

 private:
  std::string_view text_;
};

// What the next frame of the stream is.
enum class FrameKind {
  kMessage,    // body holds the message's bytes
  kBadHeader,  // a header block that names no usable length; problem says why
  kEnd,        // the stream ended (a message cut short by the end is dropped)
};

struct Frame {
  FrameKind kind = FrameKind::kEnd;
  std::string body;
  std::string problem;
};

// The largest message taken; the bytes of a longer one are read and dropped.
inline constexpr std::uint64_t kMostMessageBytes = std::uint64_t{1} << 30;
// The longest header line and the most header lines of one message.
inline constexpr std::size_t kMostHeaderLineBytes = 4096;
inline constexpr int kMostHeaderLines = 32;

// Cuts a byte stream into messages. A header line may end with CR LF or with LF alone; junk in
// front of a "Content-Length" field is passed over, so that the reader finds the next message
// after a broken one.
class FrameReader {
 public:
  explicit FrameReader(ByteSource& source) : source_(source) {}
  // The next frame of the stream.
  Frame Next();
  // Whether bytes of the stream are read already and wait in the buffer, so that Next may
  // find a message there without reading.
  [[nodiscard]] bool Buffered() const { return at_ < buffer_.size(); }

 private:
  // The next chunk of the stream into the buffer, the next header line, the next body.
  bool Fill();
  bool ReadLine(std::string& line, bool& too_long);
  bool ReadBody(std::uint64_t length, std::string& body);

  ByteSource& source_;
  std::string buffer_;
  std::size_t at_ = 0;
  bool ended_ = false;
};

// The message's bytes with their header, ready to be written.
std::string Framed(std::string_view body);

// Writes all of bytes to the file descriptor fd, again after an interrupted or short write;
// false when it cannot (the client has gone).
bool WriteAll(int fd, std::string_view bytes);

}  // namespace framing
