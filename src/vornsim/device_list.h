// The devices vornsim's command line knows, in the order of its help.
#pragma once

#include <span>

#include "cpu/device_kind.h"

namespace vornsim {

std::span<const mc6800::DeviceKind* const> DeviceKinds();

}  // namespace vornsim
