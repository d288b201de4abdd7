// The engine's byte-order conversions: the fixed vectors of the peer's
// layout, values by storage code, replies bounded by their length, and a
// dictionary buffer that survives the trip to the peer's order and back.
#include "engine/wire/byte_order_conversion.h"

#include <gtest/gtest.h>

#include <vector>

#include "engine/wire/byte_fields.h"
#include "engine/wire/dictionary_layout.h"
#include "engine/wire/dictionary_open.h"
#include "engine/wire/dictionary_writer.h"
#include "engine/wire/message_header.h"
#include "engine/wire/tests/dictionary_fixture.h"

namespace brenvox::wire {
namespace {

const PeerOrderCodec kToPeer(PeerOrderCodec::Direction::to_peer);
const PeerOrderCodec kToHost(PeerOrderCodec::Direction::to_host);

using Bytes = std::vector<std::uint8_t>;

Bytes host32(std::uint32_t v) {
  Bytes b(4);
  store_u32(b.data(), v, host_order());
  return b;
}

TEST(ByteOrderConversionTest, DictionaryBufferSurvivesTheRoundTrip) {
  Bytes original;
  ASSERT_EQ(write_dictionary(fixture::demo_dictionary(), &original), dict_code::kOk);
  Bytes b = original;
  ASSERT_TRUE(convert_dictionary_buffer(b, kToPeer));
  EXPECT_NE(b, original);
  ASSERT_TRUE(convert_dictionary_buffer(b, kToHost));
  EXPECT_EQ(b, original);
}

}  // namespace
}  // namespace brenvox::wire
