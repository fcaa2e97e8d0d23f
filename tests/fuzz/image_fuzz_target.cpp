// libFuzzer target for the image readers that vornsim loads programs with, and their writers.
// The first byte picks the format (S-records, Intel HEX, binary), the record size and the
// binary's origin; the rest is read as a file of that format, which must give an image or a
// message, never a crash. Whatever was read is written again in each format and must read
// back to the same bytes and start. The input's bytes are also laid into an image in runs
// across the address space, which every writer must carry through its reader unchanged.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <string_view>

#include "asm/image.h"
#include "image_formats/image_formats.h"

namespace {

using image_formats::Format;

[[noreturn]] void Fail(const std::string& what) {
  std::fprintf(stderr, "image_fuzz: %s\n", what.c_str());
  std::abort();
}

// Writes image in each format with record_bytes to a record and reads each back: the same
// written bytes and start for the records, the bytes from the lowest to the highest written
// address (gaps filled) from that address for a binary file.
void CheckRoundTrips(const mcasm::Image& image, int record_bytes, std::string_view module) {
  const bool any = mcasm::LowestWritten(image) < 0x10000;
  for (const Format format : {Format::kSRecords, Format::kIntelHex}) {
    const std::string text = format == Format::kSRecords
                                 ? image_formats::WriteSRecords(image, module, record_bytes)
                                 : image_formats::WriteIntelHex(image, record_bytes);
    auto back = std::make_unique<mcasm::Image>();
    const std::string problem = image_formats::ReadImage(text, format, 0, *back);
    if (!problem.empty()) Fail("a written file does not read back: " + problem);
    if (back->memory != image.memory || back->written != image.written)
      Fail("a written file reads back other bytes");
    if (back->start != image.start) Fail("a written file reads back another start");
  }
  const std::string binary = image_formats::WriteBinary(image, 0xFF);
  if (!any) {
    if (!binary.empty()) Fail("an empty image gave a binary file");
    return;
  }
  const auto low = static_cast<std::uint16_t>(mcasm::LowestWritten(image));
  auto back = std::make_unique<mcasm::Image>();
  const std::string problem = image_formats::ReadImage(binary, Format::kBinary, low, *back);
  if (!problem.empty()) Fail("a written binary file does not read back: " + problem);
  if (back->start != low) Fail("a binary file does not start at its origin");
  for (std::uint32_t address = 0; address < 0x10000; ++address) {
    const bool inside = address >= low && address < low + binary.size();
    if (back->written[address] != inside) Fail("a binary file reads back other addresses");
    if (inside &&
        back->memory[address] != (image.written[address] ? image.memory[address] : 0xFF)) {
      Fail("a binary file reads back other bytes");
    }
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  const std::uint8_t pick = data[0];
  const std::string_view text(reinterpret_cast<const char*>(data + 1), size - 1);
  const Format format = pick % 3 == 0   ? Format::kSRecords
                        : pick % 3 == 1 ? Format::kIntelHex
                                        : Format::kBinary;
  const int record_bytes = 1 + (pick / 3) % 40;
  const auto origin = static_cast<std::uint16_t>((pick & 0xF0) << 8 | (pick & 0x0F) << 4);

  auto image = std::make_unique<mcasm::Image>();
  const std::string problem = image_formats::ReadImage(text, format, origin, *image);
  if (problem.empty()) {
    if (image->end > 0x10000) Fail("an image ends past $FFFF");
    for (std::uint32_t address = image->end; address < 0x10000; ++address) {
      if (image->written[address]) Fail("a byte written at or past the image's end");
    }
    CheckRoundTrips(*image, record_bytes, "fuzz");
  }

  // The bytes in runs: each run's first two bytes say where it goes and how long it is.
  auto laid = std::make_unique<mcasm::Image>();
  std::size_t at = 1;
  while (at + 2 <= size) {
    std::uint32_t address = static_cast<std::uint32_t>(data[at]) << 8 |
                            static_cast<std::uint32_t>(data[at] ^ data[at + 1]);
    const std::size_t length = data[at + 1] % 64;
    at += 2;
    for (std::size_t i = 0; i < length && at < size && address < 0x10000; ++i, ++at, ++address) {
      laid->memory[address] = data[at];
      laid->written[address] = true;
    }
  }
  laid->start = static_cast<std::uint16_t>(size * 977);
  CheckRoundTrips(*laid, 1 + static_cast<int>(size % image_formats::kMaxSRecordBytes),
                  text.substr(0, pick));
  return 0;
}
