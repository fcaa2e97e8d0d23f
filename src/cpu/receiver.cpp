#include "cpu/receiver.h"

namespace mc6800 {

int Receiver::Fetch(bool wait) {
  if (source_ == nullptr || ended_) return -1;
  const int byte = source_->Next(wait);
  if (byte == ByteSource::kEnd) {
    ended_ = true;
    return -1;
  }
  if (byte >= 0) looks_ = 0;
  return byte;
}

int Receiver::Clock(bool free, std::uint64_t now, std::uint64_t& next) {
  next = Exhausted() ? ~std::uint64_t{0} : now + kCharacterCycles;
  if (!free) return -1;
  if (gap_) {  // the character time after the byte taken passes until the next clock
    gap_ = false;
    return -1;
  }
  return Fetch(false);
}

int Receiver::LookedLong() {
  if (looks_ < kPatience) ++looks_;
  if (looks_ < kPatience || Exhausted()) return -1;
  gap_ = false;
  return Fetch(true);
}

}  // namespace mc6800
