/*
 * Checks the row compression against exact encodings, damaged input and random rows. An encoded
 * record is a string of items: a nonzero count and a value for a run of equal bytes, or a zero, a
 * count and that many literal bytes. Each count is one byte, so longer stretches are split at 255.
 * In both directions the length argument carries the destination's capacity in and the produced
 * length out, so it must be set before each call.
 */
#include "engine/wire/record_codec.h"

#include <gtest/gtest.h>

#include <random>
#include <vector>

#include "engine/base/error_codes.h"

namespace brenvox::wire {
namespace {

using RecordBytes = std::vector<std::uint8_t>;

RecordBytes repeat(std::size_t n, std::uint8_t v) { return RecordBytes(n, v); }
RecordBytes join(std::initializer_list<RecordBytes> parts) {
  RecordBytes out;
  for (const RecordBytes& p : parts) out.insert(out.end(), p.begin(), p.end());
  return out;
}

// On failure the result is an empty vector, so the code has to be looked at before the bytes. The
// byte beyond the capacity keeps the buffer from being empty when the capacity is 0.
RecordBytes encode(const RecordBytes& record, std::uint16_t capacity, ErrorCode* code) {
  RecordBytes out(capacity + 1, 0xEE);
  std::uint16_t length = capacity;
  *code = record_encode(record.data(), static_cast<std::uint16_t>(record.size()), out.data(), &length);
  out.resize(*code == err::kOk ? length : 0);
  return out;
}

struct EncodeCase {
  const char* what;
  RecordBytes record;
  RecordBytes encoded;
};

TEST(RecordCodec, EncodesRunsOnlyAtEvenOffsetsWithRoomToSpare) {
  // The 600 zeros become runs of 255, 255 and 88, together 598, and the last word goes out as a
  // literal of two. In the odd-offset case the zeros start at 3, so byte 3 joins the literal, the
  // run covers 4 to 9, and bytes 10 and 11 are the last word.
  const EncodeCase cases[] = {
      {"empty record", {}, {}},
      {"eight blanks: a run of six, the last word literal", repeat(8, 0x20),
       {0x06, 0x20, 0x00, 0x02, 0x20, 0x20}},
      {"no repeats", {0x61, 0x62, 0x63, 0x64, 0x65, 0x66, 0x67, 0x68},
       {0x00, 0x08, 0x61, 0x62, 0x63, 0x64, 0x65, 0x66, 0x67, 0x68}},
      {"seven equal bytes stay literal", repeat(7, 0x41),
       {0x00, 0x07, 0x41, 0x41, 0x41, 0x41, 0x41, 0x41, 0x41}},
      {"a run between literals", join({{0x61, 0x62}, repeat(10, 0), {0x63, 0x64}}),
       {0x00, 0x02, 0x61, 0x62, 0x0A, 0x00, 0x00, 0x02, 0x63, 0x64}},
      {"long run in pieces of 255", repeat(600, 0),
       {0xFF, 0x00, 0xFF, 0x00, 0x58, 0x00, 0x00, 0x02, 0x00, 0x00}},
      {"a run at an odd offset starts at the next even one", join({{0x61, 0x62, 0x63}, repeat(9, 0)}),
       {0x00, 0x04, 0x61, 0x62, 0x63, 0x00, 0x06, 0x00, 0x00, 0x02, 0x00, 0x00}},
      {"six equal bytes of a word pair that differ do not run", {1, 2, 1, 2, 1, 2, 1, 2},
       {0x00, 0x08, 1, 2, 1, 2, 1, 2, 1, 2}},
  };
  for (const EncodeCase& c : cases) {
    SCOPED_TRACE(c.what);
    ErrorCode code;
    const RecordBytes encoded = encode(c.record, 2000, &code);
    ASSERT_EQ(code, err::kOk);
    EXPECT_EQ(encoded, c.encoded);
  }
}

TEST(RecordCodec, LongLiteralsArePiecesOf255) {
  RecordBytes record(300);
  // Neighbouring bytes differ by 7 modulo 256, so no run can form. The items take 2 + 255 and 2 +
  // 45 bytes, 304 together, and the second one starts at 257.
  for (std::size_t i = 0; i < record.size(); ++i) record[i] = static_cast<std::uint8_t>(i * 7 + 1);
  ErrorCode code;
  const RecordBytes encoded = encode(record, 2000, &code);
  ASSERT_EQ(code, err::kOk);
  ASSERT_EQ(encoded.size(), 304u);
  EXPECT_EQ(encoded[0], 0);
  EXPECT_EQ(encoded[1], 255);
  EXPECT_EQ(encoded[257], 0);
  EXPECT_EQ(encoded[258], 45);
}

TEST(RecordCodec, EncodingIntoTooSmallADestinationFailsAndKeepsTheLength) {
  const RecordBytes record = join({{0x61, 0x62}, repeat(10, 0), {0x63, 0x64}});  // encodes to 10 bytes
  // The encoded items end at 4, 6 and 10 bytes. Capacities 0, 1 and 3 fail in the first literal, 5
  // at the run and 9 one byte short of the end.
  for (std::uint16_t capacity : {0, 1, 3, 5, 9}) {
    SCOPED_TRACE(capacity);
    RecordBytes out(capacity + 1, 0);
    std::uint16_t length = capacity;
    EXPECT_EQ(record_encode(record.data(), 14, out.data(), &length), err::kRowSizeExceeded);
    EXPECT_EQ(length, capacity);
  }
  // A destination of exactly the encoded size is enough; the encoder needs no spare byte.
  RecordBytes out(10);
  std::uint16_t length = 10;
  EXPECT_EQ(record_encode(record.data(), 14, out.data(), &length), err::kOk);
  EXPECT_EQ(length, 10);
}

// For a broken item, produced holds the output of the items before it, and the reported length
// must match that.
struct DecodeCase {
  const char* what;
  RecordBytes encoded;
  std::uint16_t capacity;
  ErrorCode code;
  RecordBytes produced;
};

TEST(RecordCodec, DecodingChecksEveryItemAgainstInputAndCapacity) {
  // A broken item yields nothing, not even the literal bytes that are present. Once the capacity
  // is reached the decoder stops with kOk and does not look further, so the incomplete literal
  // behind the run of three, and the one met at capacity 0, are no errors.
  const DecodeCase cases[] = {
      {"literal past the end", {0x00, 0x05, 0x61, 0x62}, 10, err::kRecordInconsistent, {}},
      {"literal count byte missing", {0x02, 0x41, 0x00}, 10, err::kRecordInconsistent,
       {0x41, 0x41}},
      {"run value byte missing", {0x02, 0x41, 0x03}, 10, err::kRecordInconsistent, {0x41, 0x41}},
      {"run beyond the capacity", {0x05, 0x41}, 4, err::kRowSizeExceeded, {}},
      {"literal beyond the capacity", {0x00, 0x03, 1, 2, 3}, 2, err::kRowSizeExceeded, {}},
      {"capacity reached, rest ignored", {0x03, 0x41, 0x00, 0x02, 0x42}, 3, err::kOk,
       {0x41, 0x41, 0x41}},
      {"empty input", {}, 5, err::kOk, {}},
      {"zero capacity reads nothing", {0x00, 0x05}, 0, err::kOk, {}},
      {"empty literal and run items", {0x00, 0x00, 0x01, 0x7A}, 5, err::kOk, {0x7A}},
  };
  for (const DecodeCase& c : cases) {
    SCOPED_TRACE(c.what);
    RecordBytes out(c.capacity + 8, 0xEE);
    std::uint16_t length = c.capacity;
    EXPECT_EQ(record_decode(c.encoded.data(), static_cast<std::uint16_t>(c.encoded.size()), out.data(),
                            &length),
              c.code);
    if (c.code == err::kRowSizeExceeded) continue;  // the length is not reported
    ASSERT_EQ(length, c.produced.size());
    EXPECT_EQ(RecordBytes(out.begin(), out.begin() + length), c.produced);
  }
}

// Rows shaped like real ones (short texts padded with blanks, zero
// indicators, random numbers) survive the round trip within the bound.
TEST(RecordCodec, RandomRowsRoundTripWithinTheBound) {
  // The fixed seed gives the same rows on each run. Record lengths go from 0 to 1199, and a
  // stretch is 1 to 40 bytes of blanks, zeros or random values, cut off at the record's end.
  std::mt19937 random(21);
  for (int trial = 0; trial < 500; ++trial) {
    RecordBytes record(random() % 1200);
    for (std::size_t i = 0; i < record.size();) {
      const std::size_t stretch = std::min<std::size_t>(record.size() - i, 1 + random() % 40);
      const int shape = random() % 3;
      const std::uint8_t fill = shape == 0 ? 0x20 : 0;
      for (std::size_t k = 0; k < stretch; ++k, ++i) {
        record[i] = shape == 2 ? static_cast<std::uint8_t>(random()) : fill;
      }
    }
    const auto size = static_cast<std::uint16_t>(record.size());
    RecordBytes encoded(record_encode_bound(size));
    std::uint16_t encoded_length = static_cast<std::uint16_t>(encoded.size());
    ASSERT_EQ(record_encode(record.data(), size, encoded.data(), &encoded_length), err::kOk);
    // The destination is exactly as long as the record, so the decoder must fill it to the last
    // byte without needing more room.
    RecordBytes decoded(size);
    std::uint16_t decoded_length = size;
    ASSERT_EQ(record_decode(encoded.data(), encoded_length, decoded.data(), &decoded_length),
              err::kOk);
    ASSERT_EQ(decoded_length, size);
    ASSERT_EQ(decoded, record);
  }
}

TEST(RecordCodec, RandomBytesNearTheLengthLimitAreRefusedNotCut) {
  std::mt19937 random(7);
  RecordBytes record(65535);
  for (auto& b : record) b = static_cast<std::uint8_t>(random());
  // Random bytes hardly ever form a run, so about 65535 / 255 = 257 literal items are needed, with
  // two extra bytes each. That makes 65535 + 514 = 66049 bytes, more than a 16-bit length can
  // hold.
  const std::uint16_t size = 65535;
  RecordBytes encoded(record_encode_bound(size));
  std::uint16_t length = 65535;  // the bound exceeds 16 bits; 16 bits of it are usable
  ASSERT_EQ(record_encode(record.data(), size, encoded.data(), &length), err::kRowSizeExceeded);
  RecordBytes half(30000);
  for (auto& b : half) b = static_cast<std::uint8_t>(random());
  // 30000 random bytes need about 118 literal items, or 236 bytes on top, which stays far below
  // the 16-bit limit.
  length = static_cast<std::uint16_t>(record_encode_bound(30000));
  RecordBytes out(length);
  ASSERT_EQ(record_encode(half.data(), 30000, out.data(), &length), err::kOk);
  EXPECT_LE(length, record_encode_bound(30000));
}

}  // namespace
}  // namespace brenvox::wire
