#include "framing/framing.h"

#include <unistd.h>
#include <algorithm>
#include <cerrno>

namespace framing {

namespace {

constexpr std::size_t kChunk = 64 * 1024;
constexpr std::string_view kLengthField = "content-length";

char Lower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

// Where "Content-Length" (in any case) begins in line; npos for nowhere.
std::size_t FindLengthField(std::string_view line) {
  for (std::size_t at = 0; at + kLengthField.size() <= line.size(); ++at) {
    std::size_t i = 0;
    while (i < kLengthField.size() && Lower(line[at + i]) == kLengthField[i]) ++i;
    if (i == kLengthField.size()) return at;
  }
  return std::string_view::npos;
}

std::string_view Trimmed(std::string_view text) {
  while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
  while (!text.empty() && (text.back() == ' ' || text.back() == '\t')) text.remove_suffix(1);
  return text;
}

// The decimal value of text, at most limit + 1 (which stands for "more than limit"); false
// when text is no decimal number.
bool ReadLength(std::string_view text, std::uint64_t limit, std::uint64_t& value) {
  if (text.empty()) return false;
  value = 0;
  for (const char c : text) {
    if (c < '0' || c > '9') return false;
    value = std::min(value * 10 + static_cast<std::uint64_t>(c - '0'), limit + 1);
  }
  return true;
}

}  // namespace

std::size_t FdSource::Read(char* buffer, std::size_t size) {
  for (;;) {
    const ssize_t got = ::read(fd_, buffer, size);
    if (got >= 0) return static_cast<std::size_t>(got);
    if (errno != EINTR) return 0;
  }
}

std::size_t TextSource::Read(char* buffer, std::size_t size) {
  const std::size_t count = std::min(size, text_.size());
  std::copy_n(text_.data(), count, buffer);
  text_.remove_prefix(count);
  return count;
}

// Appends the next chunk of the stream to the buffer; false at its end.
bool FrameReader::Fill() {
  if (ended_) return false;
  if (at_ == buffer_.size()) {
    buffer_.clear();
    at_ = 0;
  } else if (at_ > kChunk) {
    buffer_.erase(0, at_);
    at_ = 0;
  }
  const std::size_t old = buffer_.size();
  buffer_.resize(old + kChunk);
  const std::size_t got = source_.Read(buffer_.data() + old, kChunk);
  buffer_.resize(old + got);
  if (got == 0) ended_ = true;
  return got != 0;
}

// Reads one header line without its line end; a line longer than kMostHeaderLineBytes is read
// to its end and kept cut, with too_long set. False at the end of the stream.
bool FrameReader::ReadLine(std::string& line, bool& too_long) {
  line.clear();
  too_long = false;
  for (;;) {
    const std::size_t end = buffer_.find('\n', at_);
    const std::size_t stop = end == std::string::npos ? buffer_.size() : end;
    const std::size_t room = kMostHeaderLineBytes - std::min(line.size(), kMostHeaderLineBytes);
    line.append(buffer_, at_, std::min(stop - at_, room));
    if (stop - at_ > room) too_long = true;
    at_ = stop;
    if (end != std::string::npos) {
      ++at_;
      if (!line.empty() && line.back() == '\r') line.pop_back();
      return true;
    }
    if (!Fill()) return false;
  }
}

// Reads length bytes of body; more than kMostMessageBytes are read and dropped. False when the
// stream ends first.
bool FrameReader::ReadBody(std::uint64_t length, std::string& body) {
  const bool keep = length <= kMostMessageBytes;
  body.clear();
  std::uint64_t left = length;
  while (left > 0) {
    if (at_ == buffer_.size() && !Fill()) return false;
    const auto take = static_cast<std::size_t>(std::min<std::uint64_t>(left, buffer_.size() - at_));
    if (keep) body.append(buffer_, at_, take);
    at_ += take;
    left -= take;
  }
  return true;
}

Frame FrameReader::Next() {
  Frame frame;
  std::string line;
  bool too_long = false;
  bool has_length = false;
  bool length_bad = false;
  std::uint64_t length = 0;
  int lines = 0;
  bool junk = false;
  // Empty lines in front of a header block are passed over.
  for (;;) {
    if (!ReadLine(line, too_long)) return frame;
    if (!line.empty() || too_long) break;
  }
  for (;;) {
    ++lines;
    std::string_view text = line;
    const std::size_t field = FindLengthField(text);
    if (field != std::string_view::npos && field != 0) {
      junk = true;
      text.remove_prefix(field);
    }
    const std::size_t colon = text.find(':');
    if (too_long) {
      junk = true;
    } else if (field == std::string_view::npos) {
      if (colon == std::string_view::npos)
        junk = true;  // other fields, such as Content-Type, are passed over
    } else if (colon != kLengthField.size() ||
               !ReadLength(Trimmed(text.substr(colon + 1)), kMostMessageBytes, length)) {
      length_bad = true;
    } else {
      has_length = true;
    }
    if (lines > kMostHeaderLines) junk = true;
    if (!ReadLine(line, too_long)) return frame;
    if (line.empty() && !too_long) break;
  }
  if (!has_length) {
    frame.kind = FrameKind::kBadHeader;
    frame.problem = length_bad ? "the Content-Length field holds no length"
                               : "the header has no Content-Length field";
    return frame;
  }
  if (!ReadBody(length, frame.body)) return frame;
  if (length > kMostMessageBytes) {
    frame.kind = FrameKind::kBadHeader;
    frame.problem = "the message is longer than " + std::to_string(kMostMessageBytes) + " bytes";
    return frame;
  }
  frame.kind = FrameKind::kMessage;
  if (junk) frame.problem = "junk in the header was passed over";
  return frame;
}

bool WriteAll(int fd, std::string_view bytes) {
  while (!bytes.empty()) {
    const ssize_t put = ::write(fd, bytes.data(), bytes.size());
    if (put < 0 && errno == EINTR) continue;
    if (put <= 0) return false;
    bytes.remove_prefix(static_cast<std::size_t>(put));
  }
  return true;
}

std::string Framed(std::string_view body) {
  std::string out = "Content-Length: " + std::to_string(body.size()) + "\r\n\r\n";
  out += body;
  return out;
}

}  // namespace framing
