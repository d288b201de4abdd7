// A dictionary buffer survives the engine's trip to the peer's order and
// back; the vectors and the crossings to the dataserver are tested with
// the dataserver's own codec beside it.
#include "engine/wire/byte_order_conversion.h"

#include <gtest/gtest.h>

#include <vector>

#include "engine/base/error_codes.h"
#include "engine/wire/dictionary_writer.h"
#include "engine/wire/tests/dictionary_fixture.h"

namespace brenvox::wire {
namespace {

const PeerOrderCodec kToPeer(PeerOrderCodec::Direction::to_peer);
const PeerOrderCodec kToHost(PeerOrderCodec::Direction::to_host);

using Bytes = std::vector<std::uint8_t>;

TEST(ByteOrderConversionTest, DictionaryBufferSurvivesTheRoundTrip) {
  Bytes original;
  ASSERT_EQ(write_dictionary(fixture::demo_dictionary(), &original), err::kOk);
  Bytes b = original;
  ASSERT_TRUE(convert_dictionary_buffer(b, kToPeer));
  EXPECT_NE(b, original);
  ASSERT_TRUE(convert_dictionary_buffer(b, kToHost));
  EXPECT_EQ(b, original);
}

}  // namespace
}  // namespace brenvox::wire
