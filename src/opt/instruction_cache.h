// The instructions of a program's mnemonics, each found in the assembler's table once: a pass
// that sizes every line asks for the same few dozen mnemonics tens of thousands of times.
#pragma once

#include <array>
#include <cstddef>
#include <utility>

#include "asm/instruction_set.h"
#include "opt/program.h"

namespace vornopt {

class InstructionCache {
 public:
  // The instruction of mnemonic, nullptr for none (int, a directive).
  const mcasm::Instruction* Of(const Mnemonic& mnemonic) {
    for (std::size_t i = 0; i < count_; ++i) {
      if (known_[i].first != mnemonic) continue;
      // One place nearer the front, where the most frequent ones end up.
      if (i == 0) return known_[0].second;
      std::swap(known_[i], known_[i - 1]);
      return known_[i - 1].second;
    }
    const mcasm::Instruction* instruction = mcasm::FindInstruction(mnemonic);
    if (count_ < known_.size()) known_[count_++] = {mnemonic, instruction};
    return instruction;
  }

 private:
  std::array<std::pair<Mnemonic, const mcasm::Instruction*>, 32> known_{};
  std::size_t count_ = 0;
};

}  // namespace vornopt
