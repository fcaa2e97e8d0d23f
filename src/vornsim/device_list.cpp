#include "vornsim/device_list.h"

#include "cpu/acia.h"
#include "cpu/pia.h"
#include "cpu/rom.h"

namespace vornsim {

std::span<const mc6800::DeviceKind* const> DeviceKinds() {
  // A new device: its file in src/cpu/ and its entry here (with its #include above). Of the
  // devices that receive, the first one in the machine takes the input.
  static constexpr const mc6800::DeviceKind* kKinds[] = {
      &mc6800::kAciaKind,
      &mc6800::kPiaKind,
      &mc6800::kRomKind,
  };
  return kKinds;
}

}  // namespace vornsim
