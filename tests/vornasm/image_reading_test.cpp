// The image readers on records worked out by hand: what they load, and the records they refuse
// with the line and the reason.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "asm/image.h"
#include "image_formats/image_formats.h"

namespace {

using image_formats::Format;

TEST(ImageReadingTest, LoadsTheDataAndTheStartOfEachFormat) {
  struct Case {
    Format format;
    const char* text;
  };
  // Each text loads $AB,$CD at $0100 and names $0102 as the start, so one set of expectations
  // serves them all. An S-record checksum is the ones' complement of the sum: 05+01+00+AB+CD =
  // $17E, low byte $7E, gives 81. Intel HEX takes the two's complement: 02+01+00+00+AB+CD = $17B
  // gives 85. The type 03 record holds a segment and an offset: $0010*16 + $0002 = $0102.
  const Case cases[] = {
      {Format::kSRecords, "S1050100ABCD81\nS9030102F9\n"},
      {Format::kIntelHex, ":02010000ABCD85\r\n:00010201FC\r\n"},
      // The wider records of other assemblers, while their addresses fit in 16 bits.
      {Format::kSRecords, "S206000100ABCD80\nS804000102F8\n"},
      {Format::kSRecords, "S30700000100ABCD7F\nS70500000102F7\n"},
      {Format::kIntelHex, ":02010000ABCD85\n:0400000500000102F4\n:00000001FF\n"},
      {Format::kIntelHex, ":02010000ABCD85\n:0400000300100002E7\n:00000001FF\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    // A new image for each case, so that bytes left by one cannot satisfy the next.
    auto image = std::make_unique<mcasm::Image>();
    ASSERT_EQ(image_formats::ReadImage(c.text, c.format, 0, *image), "");
    EXPECT_EQ(image->memory[0x0100], 0xAB);
    EXPECT_EQ(image->memory[0x0101], 0xCD);
    EXPECT_TRUE(image->written[0x0100] && image->written[0x0101]);
    EXPECT_FALSE(image->written[0x00FF] || image->written[0x0102]);
    EXPECT_EQ(image->start, 0x0102);
    // The end is one past the last byte loaded.
    EXPECT_EQ(image->end, 0x0102u);
  }
}

TEST(ImageReadingTest, RefusesWrongChecksumsAndDataPastTheTop) {
  struct Case {
    Format format;
    const char* text;
    const char* problem;
  };
  // Where the checksum is not the point it is right, so only the range is refused. Two bytes at
  // $FFFF would put the second at $10000; segment $1000 with offset 0 is $10000 too.
  const Case cases[] = {
      {Format::kSRecords, "S1050100ABCD82\n", "line 1: wrong checksum"},
      {Format::kSRecords, "S9030000FC\nS105FFFF0102F9\n", "line 2: the data run past $FFFF"},
      {Format::kIntelHex, ":02010000ABCD86\n:00000001FF\n", "line 1: wrong checksum"},
      {Format::kIntelHex, ":02FFFF000102FD\n:00000001FF\n", "line 1: the data run past $FFFF"},
      {Format::kSRecords, "S206010000ABCD80\n",
       "line 1: addresses beyond 16 bits do not fit the MC6800"},
      {Format::kIntelHex, ":0400000500010000F6\n:00000001FF\n",
       "line 1: the start address is beyond 16 bits, which do not fit the MC6800"},
      {Format::kIntelHex, ":0400000310000000E9\n:00000001FF\n",
       "line 1: the start address is beyond 16 bits, which do not fit the MC6800"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    auto image = std::make_unique<mcasm::Image>();
    EXPECT_EQ(image_formats::ReadImage(c.text, c.format, 0, *image), c.problem);
  }
}

}  // namespace
