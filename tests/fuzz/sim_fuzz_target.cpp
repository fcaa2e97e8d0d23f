// libFuzzer target for the simulator: arbitrary bytes as a binary image (or as S-records,
// which place a program and its vectors anywhere and name its start), run for a bounded
// number of instructions either on vornc's machine (the built-in services, the guarded stack)
// or on the bare processor with an MC6850 ACIA in its memory (--machine acia), with and
// without the trace. The first four bytes choose the machine, the origin, the ACIA's address
// and the number of instructions; the rest is the image. Every run must end, as the program's
// end or as a fault that says what happened, within its bound; ASan and UBSan watch every
// memory access. Anything else aborts.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <string_view>

#include "asm/image.h"
#include "cpu/acia.h"
#include "cpu/pia.h"
#include "cpu/receiver.h"
#include "cpu/rom.h"
#include "image_formats/image_formats.h"
#include "vornsim/run.h"

namespace {

[[noreturn]] void Fail(const std::string& what) {
  std::fprintf(stderr, "sim_fuzz: %s\n", what.c_str());
  std::abort();
}

std::FILE* Sink() {
  static std::FILE* const sink = std::fopen("/dev/null", "w");
  if (sink == nullptr) Fail("cannot open /dev/null");
  return sink;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  constexpr std::size_t kHeader = 4;
  if (size <= kHeader) return 0;
  const bool acia_machine = (data[0] & 1) != 0;
  const bool trace = (data[0] & 2) != 0;
  const bool warm_start = (data[0] & 4) != 0;
  const bool srecords = (data[0] & 16) != 0;
  // Programs go where vornc's do most of the time, anywhere else now and then.
  const auto origin = static_cast<std::uint16_t>((data[0] & 8) != 0 ? data[1] << 8 | data[2]
                                                                    : mcasm::kDefaultOrigin);
  const auto acia_base = static_cast<std::uint16_t>(data[2] << 8 | data[3]);
  const std::string_view bytes(reinterpret_cast<const char*>(data + kHeader), size - kHeader);

  auto image = std::make_unique<mcasm::Image>();
  const auto format = srecords ? image_formats::Format::kSRecords : image_formats::Format::kBinary;
  if (!image_formats::ReadImage(bytes, format, origin, *image).empty()) return 0;

  // The ACIA receives the input's own bytes; a PIA beside it and ROM over the top page come and
  // go with the header's high bits.
  mc6800::TextSource input(bytes);
  mc6800::Acia6850 acia(Sink(), mc6800::Receiver(&input, (data[0] & 128) != 0));
  mc6800::Pia6821 pia(Sink());
  mc6800::Rom rom(0xFF00, false);
  vornsim::RunOptions options;
  options.trace = trace;
  options.max_steps = trace ? 2000 : 20000;
  options.builtin_services = !acia_machine;
  if (acia_machine) {
    acia.MapAt(options.devices, acia_base);
    if ((data[0] & 32) != 0) options.devices.Add(static_cast<std::uint16_t>(acia_base + 4), 4, pia);
    if ((data[0] & 64) != 0) rom.MapOver(options.devices, 0xFFFF);
  }
  if (warm_start) options.warm_start = static_cast<std::uint32_t>(data[1] << 8 | data[3]);

  const vornsim::RunOutcome outcome = vornsim::Run(*image, options, Sink(), Sink());
  if (outcome.ended == !outcome.fault.empty())
    Fail("the run ended and faulted, or neither: " + outcome.fault);
  if (outcome.instructions > options.max_steps + 1) Fail("more instructions than the bound");
  if (outcome.stopped_in_wai && outcome.reached_warm_start) Fail("two ends at once");
  if (outcome.input_ended && (outcome.stopped_in_wai || outcome.reached_warm_start))
    Fail("two ends at once");
  if (outcome.input_ended && !acia_machine) Fail("the input ended without a device to take it");
  if (outcome.reached_warm_start && outcome.cpu.pc != options.warm_start)
    Fail("a warm start elsewhere");
  if (outcome.fault_line < 0) Fail("a fault on a negative line");
  return 0;
}
