// Memory images in the files that EPROM programmers, emulators and monitors load: Motorola
// S-records, Intel HEX and raw binary, written from and read into an image.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "asm/image.h"

namespace image_formats {

enum class Format : std::uint8_t { kSRecords, kIntelHex, kBinary };

// The most data bytes a record may hold: an S1 record's count byte covers its address and
// checksum too, an Intel HEX record's count covers the data alone.
constexpr int kMaxSRecordBytes = 252;
constexpr int kMaxIntelHexBytes = 255;
constexpr int kDefaultRecordBytes = 32;

// The format that a file name's extension names: .s19, .srec, .s28, .mot for S-records, .hex
// and .ihx for Intel HEX, .bin for binary; false for any other.
bool FormatOfName(std::string_view name, Format& format);

// The S-records of the written bytes: an S0 header holding module (its first 252 bytes), S1 records
// of at most record_bytes data bytes each (a record never spans a gap), an S5 record counting the
// S1 records (S6 beyond 65535) and an S9 record holding image.start. Lines end with LF.
std::string WriteSRecords(const mcasm::Image& image, std::string_view module, int record_bytes);

// The Intel HEX records of the written bytes: data records of at most record_bytes bytes and
// the end-of-file record, whose address field holds image.start as 16-bit loaders read it.
std::string WriteIntelHex(const mcasm::Image& image, int record_bytes);

// The bytes from the lowest written address to the highest, the gaps filled with fill.
std::string WriteBinary(const mcasm::Image& image, std::uint8_t fill);

// Reads a file in a format into image (written bytes, instruction starts everywhere a byte
// is, start and end). origin is where a binary file goes and its start. Without a start
// address in the file, start is the lowest byte's address, and *start_given (when asked)
// false. Returns an empty text, or a message saying what is wrong, with the line it is on.
std::string ReadImage(std::string_view text, Format format, std::uint16_t origin,
                      mcasm::Image& image, bool* start_given = nullptr);

}  // namespace image_formats
