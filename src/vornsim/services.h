// The target monitor's services, which a program calls with int and a service number.
#pragma once

#include <cstdint>
#include <cstdio>

#include "cpu/cpu.h"
#include "vornsim/memory_map.h"

namespace vornsim {

namespace service {
constexpr std::uint8_t kWriteText = 0x23;  // the text at X, ended by a zero byte
constexpr std::uint8_t kWriteWord = 0x24;  // X as a signed decimal number
constexpr std::uint8_t kWriteByte = 0x25;  // A as a signed decimal number
constexpr std::uint8_t kEnd = 0x38;        // ends the program
}  // namespace service

enum class ServiceOutcome : std::uint8_t {
  kContinue,        // the service is done; the program goes on
  kEnd,             // the program has ended
  kUnknown,         // no service has that number
  kTextWithoutEnd,  // no zero byte in all of memory from X on
  kWriteFailed,     // standard output refused the text
};

// Performs a service. Each of the three writing services ends what it wrote with a LF, since
// a VORN BASIC program has no other way to end a line.
ServiceOutcome PerformService(std::uint8_t number, const mc6800::Cpu& cpu, const Memory& memory,
                              std::FILE* out);

}  // namespace vornsim
