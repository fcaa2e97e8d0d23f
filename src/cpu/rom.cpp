/*
 * Turns the --rom options into devices that catch writes over ranges of memory. RomSetup::Read
 * gathers the ranges and the write policy; Build then makes one Rom for each range, so
 * --rom-writes holds for all ranges, whichever option comes first. HaltFault words the one refused
 * write that Rom::Write kept.
 */
#include "cpu/rom.h"

#include <cstdio>

namespace mc6800 {

std::string Rom::HaltFault() const {
  if (!halts_) return "";
  char text[64];
  std::snprintf(text, sizeof text, "write of $%02X to ROM at $%04X (see --rom-writes)", written_,
                written_at_);
  return text;
}

std::string RomSetup::Read(std::string_view option, std::string_view value, NumberReader number) {
  if (option == "--rom-writes") {
    if (value != "fault" && value != "ignore")
      return "--rom-writes knows fault and ignore, not \"" + std::string(value) + "\"";
    ignore_writes_ = value == "ignore";
    return "";
  }
  // --rom FIRST-LAST, or one address
  const std::size_t dash = value.find('-');
  unsigned first = 0;
  unsigned last = 0;
  bool read = number(value.substr(0, dash), 0xFFFF, first);
  // Without a dash, substr(0, npos) was the whole value, so $C000 alone gives first = last =
  // 0xC000.
  last = first;
  if (read && dash != std::string_view::npos) read = number(value.substr(dash + 1), 0xFFFF, last);
  // A reversed range must stop here: with last below first, the length that MapOver computes would
  // wrap round.
  if (!read || last < first) {
    return "--rom needs a range FIRST-LAST of addresses from $0000 to $FFFF, not \"" +
           std::string(value) + "\"";
  }
  ranges_.push_back({static_cast<std::uint16_t>(first), static_cast<std::uint16_t>(last)});
  return "";
}

std::string RomSetup::Build(DeviceSurroundings& around) const {
  for (const Range& range : ranges_) {
    auto rom = std::make_unique<Rom>(range.first, ignore_writes_);
    const bool mapped = rom->MapOver(around.map, range.last);
    // The map was given a reference to this Rom, so ownership goes to around.made even when the
    // mapping failed.
    around.made.push_back(std::move(rom));
    if (!mapped) return "a --rom range overlaps a device or another range";
  }
  return "";
}

namespace {

constexpr DeviceOption kRomOptions[] = {{"--rom", ""}, {"--rom-writes", "", true}};

}  // namespace

const DeviceKind kRomKind{
    .name = "rom",
    .article = "the ROM",
    .options = kRomOptions,
    .help =
        "  --rom FIRST-LAST\n"
        "                 memory from FIRST to LAST is read-only: a write is a fault\n"
        "  --rom-writes=fault|ignore\n"
        "                 ignore: a write into ROM changes nothing and the run goes on\n",
    .make = []() -> std::unique_ptr<DeviceSetup> { return std::make_unique<RomSetup>(); },
};

}  // namespace mc6800
