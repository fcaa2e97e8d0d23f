#include "image_formats/image_formats.h"

#include <cstdio>

#include "asm/line_fields.h"

namespace image_formats {

namespace {

constexpr char kDigits[] = "0123456789ABCDEF";

// Appends a byte as two hexadecimal digits.
void PutHex(std::string& out, unsigned byte) {
  out.push_back(kDigits[(byte >> 4) & 0xF]);
  out.push_back(kDigits[byte & 0xF]);
}

// Whether name ends with extension, a lower-case text, in any mix of cases, after something.
bool EndsWith(std::string_view name, std::string_view extension) {
  return name.size() > extension.size() &&
         mcasm::SameWord(name.substr(name.size() - extension.size()), extension);
}

// Calls record(address, count) for each stretch of written bytes, cut into pieces of at most
// size bytes.
template <typename Record>
void ForEachStretch(const mcasm::Image& image, int size, Record record) {
  std::uint32_t address = 0;
  while (address < mcasm::kMemorySize) {
    if (!image.written[address]) {
      ++address;
      continue;
    }
    std::uint32_t count = 0;
    while (address + count < mcasm::kMemorySize && image.written[address + count] &&
           count < static_cast<std::uint32_t>(size)) {
      ++count;
    }
    record(address, count);
    address += count;
  }
}

// One S-record: type, the address in address_bytes bytes, the data, the checksum.
void SRecord(std::string& out, char type, std::uint32_t address, int address_bytes,
             const std::uint8_t* data, std::size_t count) {
  unsigned sum = static_cast<unsigned>(count) + static_cast<unsigned>(address_bytes) + 1;
  out.push_back('S');
  out.push_back(type);
  PutHex(out, sum);
  for (int i = address_bytes - 1; i >= 0; --i) {
    unsigned byte = (address >> (8 * i)) & 0xFF;
    sum += byte;
    PutHex(out, byte);
  }
  for (std::size_t i = 0; i < count; ++i) {
    sum += data[i];
    PutHex(out, data[i]);
  }
  PutHex(out, ~sum & 0xFF);
  out.push_back('\n');
}

// Appends one Intel HEX record of a type, its address, its data and its checksum.
void IntelRecord(std::string& out, unsigned type, std::uint32_t address, const std::uint8_t* data,
                 std::size_t count) {
  unsigned sum = static_cast<unsigned>(count) + ((address >> 8) & 0xFF) + (address & 0xFF) + type;
  out.push_back(':');
  PutHex(out, static_cast<unsigned>(count));
  PutHex(out, (address >> 8) & 0xFF);
  PutHex(out, address & 0xFF);
  PutHex(out, type);
  for (std::size_t i = 0; i < count; ++i) {
    sum += data[i];
    PutHex(out, data[i]);
  }
  PutHex(out, (0x100 - (sum & 0xFF)) & 0xFF);
  out.push_back('\n');
}

// The value of a hexadecimal digit, or -1.
int HexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return -1;
}

// The bytes written in hexadecimal from pos on, into bytes; false when a digit is missing.
bool HexBytes(std::string_view text, std::size_t pos, std::string& bytes) {
  bytes.clear();
  if ((text.size() - pos) % 2 != 0) return false;
  for (; pos < text.size(); pos += 2) {
    int high = HexValue(text[pos]);
    int low = HexValue(text[pos + 1]);
    if (high < 0 || low < 0) return false;
    bytes.push_back(static_cast<char>(high * 16 + low));
  }
  return true;
}

// A problem with the line it is on.
std::string AtLine(int line, const std::string& message) {
  return "line " + std::to_string(line) + ": " + message;
}

// Puts a loaded byte into the image.
void Load(mcasm::Image& image, std::uint32_t address, std::uint8_t byte) {
  image.memory[address] = byte;
  image.written[address] = true;
  image.instruction_start[address] = true;
  image.line_of_address[address] = 0;  // no line of a source put it there
  image.file_of_address[address] = 0;
  if (address + 1 > image.end) image.end = address + 1;
}

// The sum of a record's bytes, its checksum included.
unsigned SumOf(const std::string& bytes) {
  unsigned sum = 0;
  for (char byte : bytes) sum += static_cast<unsigned char>(byte);
  return sum;
}

// Loads a record's data, its bytes from `from` up to the checksum, from address on; "" or what
// is wrong.
std::string LoadData(mcasm::Image& image, std::uint32_t address, const std::string& bytes,
                     std::size_t from) {
  for (std::size_t i = from; i < bytes.size() - 1; ++i) {
    if (address >= mcasm::kMemorySize) return "the data run past $FFFF";
    Load(image, address++, static_cast<std::uint8_t>(bytes[i]));
  }
  return "";
}

// Reads one S-record; sets start for S9.
std::string SRecordLine(std::string_view record, std::string& bytes, mcasm::Image& image,
                        bool& has_start) {
  if (record.size() < 4 || record[0] != 'S' || !HexBytes(record, 2, bytes) || bytes.empty())
    return "not an S-record";
  auto count = static_cast<unsigned char>(bytes[0]);
  if (count + 1u != bytes.size()) return "the record's length is not its count";
  if ((SumOf(bytes) & 0xFF) != 0xFF) return "wrong checksum";
  auto at = [&](std::size_t i) {
    return static_cast<std::uint32_t>(static_cast<unsigned char>(bytes[i]));
  };
  char type = record[1];
  if (type == '0' || type == '5' || type == '6') return "";
  // S1/S9 have 2 address bytes, S2/S8 3 and S3/S7 4; the wider ones are taken while their
  // addresses fit in 16 bits.
  std::size_t width = 0;
  if (type == '1' || type == '9') width = 2;
  if (type == '2' || type == '8') width = 3;
  if (type == '3' || type == '7') width = 4;
  if (width == 0) return "unknown record type S" + std::string(1, type);
  if (count < width + 1) return "the record is too short";
  std::uint32_t address = 0;
  for (std::size_t i = 1; i <= width; ++i) address = address << 8 | at(i);
  if (address > 0xFFFF) return "addresses beyond 16 bits do not fit the MC6800";
  if (type == '9' || type == '8' || type == '7') {
    image.start = static_cast<std::uint16_t>(address);
    has_start = true;
    return "";
  }
  return LoadData(image, address, bytes, width + 1);
}

// Reads one Intel HEX record; a start address or end-of-file record sets start, the latter ended.
std::string IntelLine(std::string_view record, std::string& bytes, mcasm::Image& image,
                      bool& has_start, bool& ended) {
  if (record.size() < 11 || record[0] != ':' || !HexBytes(record, 1, bytes))
    return "not an Intel HEX record";
  auto at = [&](std::size_t i) {
    return static_cast<std::uint32_t>(static_cast<unsigned char>(bytes[i]));
  };
  if (at(0) + 5 != bytes.size()) return "the record's length is not its count";
  if ((SumOf(bytes) & 0xFF) != 0) return "wrong checksum";
  std::uint32_t address = at(1) << 8 | at(2);
  switch (at(3)) {
    case 0:
      return LoadData(image, address, bytes, 4);
    case 1:
      ended = true;
      if (!has_start) image.start = static_cast<std::uint16_t>(address);
      has_start = true;
      return "";
    case 2:
    case 4:
      return at(4) == 0 && at(5) == 0 ? "" : "addresses beyond 16 bits do not fit the MC6800";
    case 3:
    case 5: {
      if (at(0) != 4) return "a start address record holds 4 bytes";
      // Type 3 holds a segment and an offset (segment * 16 + offset), type 5 a 32-bit address.
      const std::uint32_t high = at(4) << 8 | at(5);
      const std::uint32_t low = at(6) << 8 | at(7);
      const std::uint32_t start = at(3) == 3 ? high * 16 + low : high << 16 | low;
      if (start > 0xFFFF) return "the start address is beyond 16 bits, which do not fit the MC6800";
      image.start = static_cast<std::uint16_t>(start);
      has_start = true;
      return "";
    }
    default:
      return "unknown record type " + std::to_string(at(3));
  }
}

// Reads the records of text line by line.
std::string ReadRecords(std::string_view text, bool srecords, mcasm::Image& image,
                        bool& has_start) {
  std::string bytes;
  bool ended = false;
  bool any = false;
  int line = 0;
  std::size_t start = 0;
  while (start < text.size()) {
    std::size_t end = text.find('\n', start);
    if (end == std::string_view::npos) end = text.size();
    std::string_view record = text.substr(start, end - start);
    start = end + 1;
    ++line;
    if (!record.empty() && record.back() == '\r') record.remove_suffix(1);
    if (record.empty()) continue;
    if (ended) return AtLine(line, "a record after the end-of-file record");
    std::string problem = srecords ? SRecordLine(record, bytes, image, has_start)
                                   : IntelLine(record, bytes, image, has_start, ended);
    if (!problem.empty()) return AtLine(line, problem);
    any = true;
  }
  if (!any) return "the file holds no records";
  if (!srecords && !ended) return "the file has no end-of-file record";
  if (!has_start) image.start = static_cast<std::uint16_t>(mcasm::LowestWritten(image) & 0xFFFF);
  return "";
}

}  // namespace

bool FormatOfName(std::string_view name, Format& format) {
  for (std::string_view extension : {".s19", ".srec", ".s28", ".mot"}) {
    if (EndsWith(name, extension)) {
      format = Format::kSRecords;
      return true;
    }
  }
  for (std::string_view extension : {".hex", ".ihx"}) {
    if (EndsWith(name, extension)) {
      format = Format::kIntelHex;
      return true;
    }
  }
  if (EndsWith(name, ".bin")) {
    format = Format::kBinary;
    return true;
  }
  return false;
}

std::string WriteSRecords(const mcasm::Image& image, std::string_view module, int record_bytes) {
  std::string out;
  out.reserve(mcasm::kMemorySize * 2 + mcasm::kMemorySize / 4);
  // The header holds as much of the module name as one record takes (a file name may be longer).
  module = module.substr(0, kMaxSRecordBytes);
  SRecord(out, '0', 0, 2, reinterpret_cast<const std::uint8_t*>(module.data()), module.size());
  std::uint32_t records = 0;
  ForEachStretch(image, record_bytes, [&](std::uint32_t address, std::uint32_t count) {
    SRecord(out, '1', address, 2, image.memory.data() + address, count);
    ++records;
  });
  if (records <= 0xFFFF) {
    SRecord(out, '5', records, 2, nullptr, 0);
  } else {
    SRecord(out, '6', records, 3, nullptr, 0);
  }
  SRecord(out, '9', image.start, 2, nullptr, 0);
  return out;
}

std::string WriteIntelHex(const mcasm::Image& image, int record_bytes) {
  std::string out;
  out.reserve(mcasm::kMemorySize * 2 + mcasm::kMemorySize / 4);
  ForEachStretch(image, record_bytes, [&](std::uint32_t address, std::uint32_t count) {
    IntelRecord(out, 0, address, image.memory.data() + address, count);
  });
  IntelRecord(out, 1, image.start, nullptr, 0);
  return out;
}

std::string WriteBinary(const mcasm::Image& image, std::uint8_t fill) {
  std::uint32_t low = mcasm::LowestWritten(image);
  std::string out;
  if (low >= mcasm::kMemorySize) return out;
  std::uint32_t high = 0xFFFF;
  while (!image.written[high]) --high;
  out.reserve(high - low + 1);
  for (std::uint32_t address = low; address <= high; ++address) {
    out.push_back(static_cast<char>(image.written[address] ? image.memory[address] : fill));
  }
  return out;
}

std::string ReadImage(std::string_view text, Format format, std::uint16_t origin,
                      mcasm::Image& image, bool* start_given) {
  image.end = 0;
  bool has_start = format == Format::kBinary;
  if (start_given != nullptr) *start_given = false;
  if (format != Format::kBinary) {
    std::string problem = ReadRecords(text, format == Format::kSRecords, image, has_start);
    if (start_given != nullptr) *start_given = has_start;
    if (image.end == 0) image.end = mcasm::kDefaultOrigin;
    return problem;
  }
  if (text.empty()) return "the file is empty";
  if (origin + text.size() > mcasm::kMemorySize)
    return "the file does not fit in memory from its origin: it runs past $FFFF";
  for (std::size_t i = 0; i < text.size(); ++i)
    Load(image, origin + static_cast<std::uint32_t>(i), static_cast<std::uint8_t>(text[i]));
  image.start = origin;
  if (start_given != nullptr) *start_given = true;
  return "";
}

}  // namespace image_formats
