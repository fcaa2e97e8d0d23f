#include "branch_program.h"

#include <cstdint>
#include <vector>

namespace vornasm_testing {

namespace {

// A small linear congruential generator, so that the program is the same everywhere.
struct Random {
  std::uint32_t state;
  std::uint32_t Below(std::uint32_t n) {
    state = state * 1664525u + 1013904223u;
    return (state >> 8) % n;
  }
};

struct Item {
  std::string text;    // the line without its label; a branch's target is added later
  std::uint32_t size;  // its bytes, as the MC6800 encodes it
  bool branch = false;
  std::uint32_t address = 0;
};

}  // namespace

std::string ForwardBranchProgram(unsigned seed, int lines) {
  Random random{seed};
  // The zero page: storage, a label alone before storage, and a name for "*".
  std::string text = "\torg\t$0000\n\tbra\tL0\nz0\trmb\t4\nzl\nz1\trmb\t2\nze\tequ\t*\n\tfcb\t0\n";
  std::uint32_t address = 2 + 4 + 2 + 1;
  std::vector<Item> items;
  for (int i = 0; i < lines; ++i) {
    Item item;
    std::string target = "L" + std::to_string(random.Below(static_cast<std::uint32_t>(lines)));
    bool zero_page = address + 3 <= 0xFF;
    switch (random.Below(12)) {
      case 0:
      case 1:
      case 2:
      case 3:
        item = {"bne\t", 2, true};
        break;
      case 4:
        item = {"ldaa\tz0", 2};
        break;
      case 5:
        item = {"ldab\tzl", 2};
        break;
      case 6:
        item = {"staa\tze", 2};
        break;
      case 7:
        item = {"ldx\t#" + target, 3};
        break;
      case 8:
        item = {"fdb\t" + target, 2};
        break;
      case 9:
        // "*" in an operand: a direct address in the zero page, an extended one above it.
        item = {"ldaa\t*+1", zero_page ? 2u : 3u};
        break;
      case 10:
        item = {"jsr\t" + target, 3};
        break;
      default:
        item = {"int\t$23", 2};
        break;
    }
    item.address = address;
    address += item.size;
    items.push_back(item);
  }
  // Each branch goes to the furthest line it can reach forward, up to 127 bytes on.
  for (std::size_t i = 0; i < items.size(); ++i) {
    if (!items[i].branch) continue;
    std::size_t target = i + 1;
    while (target + 1 < items.size() && items[target + 1].address <= items[i].address + 2 + 127)
      ++target;
    items[i].text += "L" + std::to_string(target);
  }
  for (std::size_t i = 0; i < items.size(); ++i)
    text += "L" + std::to_string(i) + "\t" + items[i].text + "\n";
  text += "L" + std::to_string(items.size()) + "\tnop\n\tend\tL0\n";
  return text;
}

}  // namespace vornasm_testing
