// Frame header words: encoding limits, decoding, and the invalid word.
#include "engine/wire/frame_header.h"

#include <gtest/gtest.h>

namespace brenvox::wire {
namespace {

// Pins the 32-bit frame word, with the kind in the top two bits and the length in the low 30,
// through encoding, decoding and the bytes on the wire. Kind 1 with length 16 gives 0x40000010. A
// length of all ones is reserved, so the largest usable one is 0x3FFFFFFE, and kind 4 does not
// fit.
TEST(FrameHeader, EncodesKindAndLength) {
  struct Case {
    unsigned kind;
    std::uint32_t length;
    std::uint32_t word;
  } cases[] = {
      {0, 0, 0x00000000},          {0, 4, 0x00000004},          {1, 16, 0x40000010},
      {2, 0, 0x80000000},          {3, 0, 0xC0000000},          {0, 0x3FFFFFFE, 0x3FFFFFFE},
      {0, 0x3FFFFFFF, kInvalidFrameWord}, {1, 0xFFFFFFFF, kInvalidFrameWord}, {4, 1, kInvalidFrameWord},
  };
  for (const Case& c : cases) EXPECT_EQ(tcp_header_encode(c.kind, c.length), c.word) << c.kind << " " << c.length;
}

TEST(FrameHeader, DecodesAndRefusesTheInvalidLength) {
  auto h = tcp_header_decode(0x40000010);
  ASSERT_TRUE(h);
  EXPECT_EQ(h->kind, FrameKind::out_of_band);
  EXPECT_EQ(h->length, 16u);
  EXPECT_FALSE(tcp_header_decode(kInvalidFrameWord));
  // This word has kind 3, which is valid as shown below, so the refusal is due to the length
  // alone.
  EXPECT_FALSE(tcp_header_decode(0xFFFFFFFF));
  h = tcp_header_decode(0xC0000000);
  ASSERT_TRUE(h);
  EXPECT_EQ(h->kind, FrameKind::close_notice);
}

TEST(FrameHeader, WireBytesAreNetworkOrder) {
  std::uint8_t bytes[4];
  write_frame_header(bytes, FrameKind::out_of_band, 0x010203);
  EXPECT_EQ(bytes[0], 0x40);
  EXPECT_EQ(bytes[1], 0x01);
  EXPECT_EQ(bytes[2], 0x02);
  EXPECT_EQ(bytes[3], 0x03);
  auto h = read_frame_header(bytes);
  ASSERT_TRUE(h);
  EXPECT_EQ(h->length, 0x010203u);
}

}  // namespace
}  // namespace brenvox::wire
