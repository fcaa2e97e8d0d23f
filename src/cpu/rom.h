// Read-only memory: writes to a range of addresses change nothing. A write is either refused
// (the run ends with a fault naming its address) or ignored, as a real ROM ignores it.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "cpu/cpu.h"
#include "cpu/device_kind.h"

namespace mc6800 {

class Rom final : public Device {
 public:
  Rom(std::uint16_t base, bool ignore_writes) : base_(base), ignore_writes_(ignore_writes) {}

  // Never called: the ROM takes writes alone, its reads are memory's.
  std::uint8_t Read(std::uint16_t /*offset*/) override { return 0; }
  [[nodiscard]] std::unique_ptr<Device> Copy() const override {
    return std::make_unique<Rom>(*this);
  }
  void RestoreFrom(const Device& copy) override { *this = static_cast<const Rom&>(copy); }
  void Write(std::uint16_t offset, std::uint8_t value) override {
    if (ignore_writes_ || halts_) return;
    halts_ = true;
    written_at_ = static_cast<std::uint16_t>(base_ + offset);
    written_ = value;
  }

  // Maps the ROM over first to last; false where that overlaps a device.
  bool MapOver(DeviceMap& map, std::uint16_t last) {
    return map.Add(base_, static_cast<std::uint32_t>(last - base_) + 1, *this,
                   DeviceMap::Takes::kWrites);
  }

  // The refused write, after Halts().
  [[nodiscard]] std::uint16_t WrittenAt() const { return written_at_; }
  [[nodiscard]] std::uint8_t Written() const { return written_; }
  [[nodiscard]] std::string HaltFault() const override;

 private:
  std::uint16_t base_;
  bool ignore_writes_;
  std::uint16_t written_at_ = 0;
  std::uint8_t written_ = 0;
};

// --rom FIRST-LAST (as many as given) and --rom-writes=fault|ignore.
class RomSetup final : public DeviceSetup {
 public:
  std::string Read(std::string_view option, std::string_view value, NumberReader number) override;
  [[nodiscard]] bool Present() const override { return !ranges_.empty(); }
  std::string Build(DeviceSurroundings& around) const override;

 private:
  struct Range {
    std::uint16_t first;
    std::uint16_t last;
  };
  std::vector<Range> ranges_;
  bool ignore_writes_ = false;
};

extern const DeviceKind kRomKind;

}  // namespace mc6800
