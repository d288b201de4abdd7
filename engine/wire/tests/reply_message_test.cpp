// Replies as a server may send them, well formed and not: every truncated or
// inconsistent one is refused with its code, and nothing is read past the
// bytes that arrived (the sanitizer build checks that).
#include "engine/wire/reply_message.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "engine/base/error_codes.h"
#include "engine/wire/byte_order_conversion.h"
#include "engine/wire/token_text.h"

namespace brenvox::wire {
namespace {

// The builders below and read_reply must agree on this order. With another one, a count of 3
// stored as bytes 3, 0 would be read as 768.
constexpr ByteOrder kOrder = ByteOrder::little;

using ReplyBytes = std::vector<std::uint8_t>;

// Makes a zero-filled reply of header and body, then sets the kind byte. Every field a test does
// not set is therefore 0, including the alternate kind, the warning and the counts.
ReplyBytes reply_of(std::uint8_t kind, std::size_t body = 0) {
  ReplyBytes m(kReplyBodyOffset + body, 0);
  m[kReplyKindOffset] = kind;
  return m;
}
void put16(ReplyBytes& m, std::size_t at, std::uint16_t v) { store_u16(m.data() + at, v, kOrder); }
void put32(ReplyBytes& m, std::size_t at, std::uint32_t v) { store_u32(m.data() + at, v, kOrder); }

// A text output reply of count VARCHAR entries of n bytes each.
ReplyBytes output_reply(std::uint16_t count, std::uint16_t n) {
  // Rounds head plus text up to a multiple of 8, so that each entry starts on one. A sum of 13
  // takes 16 bytes, a sum of 16 stays 16.
  const std::size_t step = (kTextEntryHead + n + 7) & ~std::size_t{7};
  ReplyBytes m = reply_of(reply::kServerOutput, step * count);
  m[kOutputLastOffset] = 1;
  m[kOutputFormOffset] = kOutputText;
  put16(m, kOutputCountOffset, count);
  for (std::uint16_t i = 0; i < count; ++i) {
    std::uint8_t* e = m.data() + kReplyBodyOffset + i * step;
    e[0] = 12;
    // Only the length is written; the text itself stays zeros. The body ends with the last entry's
    // padding, so one more entry or a much longer text runs past it.
    store_u16(e + kTextEntryLengthOffset, n, kOrder);
  }
  return m;
}

// A rows reply with a description of columns and count fixed rows of length.
ReplyBytes rows_reply(std::uint16_t columns, std::uint16_t count, std::uint16_t length) {
  ReplyBytes m = reply_of(reply::kRows, kDescriptionColumnsOffset + 40u * columns + count * length);
  // Position 0 counts from the end of the header. As the block counts no rows, the description is
  // the first thing in the body.
  put32(m, kRowBlockDescriptionAt, 0);
  put16(m, kRowBlockCountAt, 0);
  put32(m, kRowBlockLengthAt, length);
  std::uint8_t* d = m.data() + kReplyBodyOffset;
  // The row length stands twice, in the block header and in the description. Only the
  // description's fixed part is filled in; the 40 bytes of each column stay zero.
  store_u32(d + kDescriptionRowLengthOffset, length, kOrder);
  store_u16(d + kDescriptionCountOffset, columns, kOrder);
  return m;
}

TEST(ReplyMessage, WellFormedRepliesAreRead) {
  ReplyView v;
  ReplyBytes m = reply_of(reply::kErrorDetail, 8);
  put16(m, kDetailLineOffset, 12);
  // The field is 16 bits wide, so -803 is stored as 64733. The expected kDuplicateKey comes back
  // only if the reader takes the field as signed.
  put16(m, kDetailCodeOffset, static_cast<std::uint16_t>(-803));
  put16(m, kDetailText1Offset, 0);
  put16(m, kDetailText2Offset, 4);
  // The 8 bytes are two texts, each with its NUL, starting at 0 and 4 as the two offsets above
  // say. They fill the body exactly.
  std::memcpy(m.data() + kReplyBodyOffset, "abc\0xyz\0", 8);
  ASSERT_EQ(read_reply(m, kOrder, &v), 0);
  EXPECT_EQ(v.detail.line, 12);
  EXPECT_EQ(v.detail.code, err::kDuplicateKey);
  EXPECT_EQ(v.detail.text1, "abc");
  EXPECT_EQ(v.detail.text2, "xyz");

  ASSERT_EQ(read_reply(output_reply(3, 5), kOrder, &v), 0);
  EXPECT_EQ(v.output.count, 3);

  m = rows_reply(2, 0, 16);
  ASSERT_EQ(read_reply(m, kOrder, &v), 0);
  EXPECT_TRUE(v.rows.has_description);
  EXPECT_EQ(v.rows.description.columns, 2);

  // The alternate kind stands in for a kind byte of 0.
  m = reply_of(0);
  m[kReplyAltKindOffset] = reply::kDone;
  ASSERT_EQ(read_reply(m, kOrder, &v), 0);
  EXPECT_EQ(v.kind, reply::kDone);
}

// A warning the server met rides on replies of rows, counts and done; on
// other kinds the field is no warning, nor is a negative code.
TEST(ReplyMessage, WarningIsReadWhereItsKindCarriesOne) {
  // The raw field goes into the reply as it stands, and warning is what read_reply must make of
  // it. The negative case is stored as 53429 and has to be reported as 0, like a field that was
  // never set.
  struct Case {
    ReplyBytes reply;
    std::uint16_t field;
    ErrorCode warning;
  };
  const Case cases[] = {
      {rows_reply(1, 0, 8), 12107, 12107},
      {reply_of(reply::kRowsAffected), 12107, 12107},
      {reply_of(reply::kDone), 12107, 12107},
      {reply_of(reply::kRowsAffected), 0, 0},
      {reply_of(reply::kRowsAffected), static_cast<std::uint16_t>(-12107), 0},
      {reply_of(reply::kErrorWord), 12107, 0},
      {output_reply(1, 3), 12107, 0},
  };
  for (const Case& c : cases) {
    ReplyBytes m = c.reply;
    // The offset lies in the header, so the field can be laid over any kind of reply. A kind that
    // carries no warning must still be read without error, with the field ignored.
    put16(m, kReplyWarningOffset, c.field);
    ReplyView v;
    ASSERT_EQ(read_reply(m, kOrder, &v), 0);
    // The braces make an int of the kind, so that a byte-wide value prints as a number and not as
    // a character.
    EXPECT_EQ(v.warning, c.warning) << "kind " << int{v.kind} << " field " << c.field;
  }
  // The field crosses to a peer of the other byte order and back.
  ReplyBytes m = reply_of(reply::kRowsAffected);
  put16(m, kReplyWarningOffset, 12107);
  const ReplyBytes original = m;
  // Conversion works in place, which is why a copy is kept above. 12107 is 0x2F4B: its bytes 4B 2F
  // become 2F 4B for the peer and read as 12107 in big order.
  ASSERT_TRUE(convert_reply(m, PeerOrderCodec(PeerOrderCodec::Direction::to_peer)));
  EXPECT_EQ(load_u16(m.data() + kReplyWarningOffset, ByteOrder::big), 12107);
  ASSERT_TRUE(convert_reply(m, PeerOrderCodec(PeerOrderCodec::Direction::to_host)));
  // Comparing the whole reply also shows that the way there and back leaves no other byte changed.
  EXPECT_EQ(m, original);
}

// Three codes tell the failures apart. A reply without a complete header is kNoReply, a bad kind
// or bad output entries are kWeirdReply, and rows or descriptions that do not fit are
// kPageMismatch. Each case builds its own reply when it runs.
TEST(ReplyMessage, MalformedRepliesAreRefused) {
  struct Case {
    const char* name;
    std::function<ReplyBytes()> make;
    ErrorCode code;
  } cases[] = {
      {"empty", [] { return ReplyBytes{}; }, err::kNoReply},
      {"header cut short", [] { return ReplyBytes(kReplyBodyOffset - 1, 0); }, err::kNoReply},
      {"unknown kind", [] { return reply_of(99); }, err::kWeirdReply},
      {"alternate kind 0 too", [] { return reply_of(0); }, err::kWeirdReply},
      {"output count beyond the entries", [] {
         // The body has room for two entries, so the third one counted would begin exactly where
         // the reply ends.
         ReplyBytes m = output_reply(2, 4);
         put16(m, kOutputCountOffset, 3);
         return m;
       }, err::kWeirdReply},
      {"output entry longer than the reply", [] {
         ReplyBytes m = output_reply(1, 4);
         store_u16(m.data() + kReplyBodyOffset + kTextEntryLengthOffset, 0xFFFF, kOrder);
         return m;
       }, err::kWeirdReply},
      {"output head cut short", [] {
         // Four bytes of the entry are left, too few to hold its head. The length field must not
         // be looked up before the head is known to have arrived.
         ReplyBytes m = output_reply(1, 0);
         m.resize(kReplyBodyOffset + 4);
         return m;
       }, err::kWeirdReply},
      {"output of an unknown form", [] {
         ReplyBytes m = output_reply(1, 4);
         m[kOutputFormOffset] = 7;
         return m;
       }, err::kWeirdReply},
      {"value entries cut short", [] {
         // The body was sized for one text entry of 4 bytes. The same bytes taken as value entries
         // are too few.
         ReplyBytes m = output_reply(1, 4);
         m[kOutputFormOffset] = kOutputValues;
         return m;
       }, err::kWeirdReply},
      {"description offset past the reply", [] {
         ReplyBytes m = rows_reply(1, 0, 8);
         // The offset is so near the top of the signed range that adding 16 to it would overflow
         // 32 signed bits. It has to be refused without such a sum wrapping round.
         put32(m, kRowBlockDescriptionAt, 0x7FFFFFF0);
         return m;
       }, err::kPageMismatch},
      {"description cut short", [] {
         ReplyBytes m = rows_reply(1, 0, 8);
         // Cuts inside the fixed part of the description, one byte before its columns would begin.
         m.resize(kReplyBodyOffset + kDescriptionColumnsOffset - 1);
         return m;
       }, err::kPageMismatch},
      {"more columns than sent", [] {
         ReplyBytes m = rows_reply(2, 0, 8);
         // At 40 bytes a column, 500 columns need 20000 bytes, while the reply has room for two.
         store_u16(m.data() + kReplyBodyOffset + kDescriptionCountOffset, 500, kOrder);
         return m;
       }, err::kPageMismatch},
      {"more hidden columns than columns", [] {
         ReplyBytes m = rows_reply(1, 0, 8);
         m[kReplyBodyOffset + kDescriptionHiddenOffset] = 2;
         return m;
       }, err::kPageMismatch},
      {"rows times length beyond the reply", [] {
         // The header promises 1000 rows of 1000 bytes, a million in all, over a body of 100.
         ReplyBytes m = reply_of(reply::kRows, 100);
         put16(m, kRowBlockCountAt, 1000);
         put32(m, kRowBlockLengthAt, 1000);
         return m;
       }, err::kPageMismatch},
      {"compressed row longer than the reply", [] {
         ReplyBytes m = reply_of(reply::kRows, 8);
         m[kRowBlockCompressedAt] = 1;
         put32(m, kRowBlockLengthAt, 8);
         put16(m, kRowBlockCountAt, 1);
         // Each compressed row starts with a length of 2 bytes. This one says 200 where 6 bytes
         // remain.
         store_u16(m.data() + kReplyBodyOffset, 200, kOrder);
         return m;
       }, err::kPageMismatch},
      {"compressed rows fewer than counted", [] {
         ReplyBytes m = reply_of(reply::kRows, 4);
         m[kRowBlockCompressedAt] = 1;
         put32(m, kRowBlockLengthAt, 8);
         put16(m, kRowBlockCountAt, 3);
         // The first row takes its length and 2 bytes, which uses up the body. The second of the
         // three rows counted has not even a length left.
         store_u16(m.data() + kReplyBodyOffset, 2, kOrder);
         return m;
       }, err::kPageMismatch},
  };
  for (const Case& c : cases) {
    const ReplyBytes m = c.make();
    // A new view for each case keeps results of an earlier reply out of the next check.
    ReplyView v;
    EXPECT_EQ(read_reply(m, kOrder, &v), c.code) << c.name;
  }
}

TEST(ReplyMessage, RowsStartAfterTheHeaderAndTheirDescriptionStandsBehind) {
  // Two fixed rows of 4 bytes, then a description of one column at the
  // position the header gives; the kind comes in the alternate kind byte.
  constexpr std::size_t kRowBytes = 2 * 4;
  ReplyBytes m = reply_of(reply::kUseAlternate, kRowBytes + kDescriptionColumnsOffset + 40);
  m[kReplyAltKindOffset] = reply::kRows;
  // The position counts from the end of the header, not from the start of the reply: the rows take
  // bytes 0 to 7 of the body and the description starts at 8.
  put32(m, kRowBlockDescriptionAt, kRowBytes);
  put16(m, kRowBlockCountAt, 2);
  put32(m, kRowBlockLengthAt, 4);
  // The bytes count up from 1, so the second row of 4 must be 5, 6, 7, 8. A row start that is off
  // by even one byte would show.
  for (std::size_t i = 0; i < kRowBytes; ++i) m[kReplyBodyOffset + i] = static_cast<std::uint8_t>(i + 1);
  std::uint8_t* d = m.data() + kReplyBodyOffset + kRowBytes;
  store_u32(d + kDescriptionRowLengthOffset, 4, kOrder);
  store_u16(d + kDescriptionCountOffset, 1, kOrder);

  ReplyView v;
  ASSERT_EQ(read_reply(m, kOrder, &v), 0);
  EXPECT_EQ(v.kind, reply::kRows);
  // The count is asserted first because the next check indexes the second row.
  ASSERT_EQ(v.rows.block.rows.size(), 2u);
  EXPECT_EQ(ReplyBytes(v.rows.block.rows[1].begin(), v.rows.block.rows[1].end()), (ReplyBytes{5, 6, 7, 8}));
  EXPECT_TRUE(v.rows.has_description);
  EXPECT_EQ(v.rows.description.row_length, 4u);
  EXPECT_EQ(v.rows.description.columns, 1);
}

TEST(ReplyMessage, TextsEndWhereTheReplyEnds) {
  // Offsets past the end give empty texts; a text without its NUL stops at
  // the last byte received.
  ReplyBytes m = reply_of(reply::kErrorDetail, 3);
  put16(m, kDetailText1Offset, 0);
  put16(m, kDetailText2Offset, 0xFFFF);
  std::memcpy(m.data() + kReplyBodyOffset, "abc", 3);
  ReplyView v;
  ASSERT_EQ(read_reply(m, kOrder, &v), 0);
  EXPECT_EQ(v.detail.text1, "abc");
  EXPECT_EQ(v.detail.text2, "");
}

TEST(ReplyMessage, DictatedFetchSizeIsCapped) {
  ReplyBytes m = rows_reply(1, 0, 8);
  // The description may ask for a fetch size of nearly 4 GB; the reader lowers it to kMaxReplySize
  // instead of refusing the reply.
  store_u32(m.data() + kReplyBodyOffset + kDescriptionFetchSizeOffset, 0xFFFFFFF0u, kOrder);
  ReplyView v;
  ASSERT_EQ(read_reply(m, kOrder, &v), 0);
  EXPECT_EQ(v.rows.description.fetch_reply_size, kMaxReplySize);
}

TEST(TokenText, ReadsWellFormedBodiesAndRefusesOverruns) {
  // Line 3, name "demo", text 'hi', integer 7, ";", end.
  const ReplyBytes good = {2, 3, 0, 3, 'd', 'e', 'm', 'o', 0, 22, 2, 0, 'h', 'i', 0, 13, 7, 0, 0, 0, 48, 1};
  const auto tokens = read_token_text(good);
  ASSERT_TRUE(tokens);
  // The line number and the end mark are not tokens of their own: name, text, integer and ";" make
  // four.
  ASSERT_EQ(tokens->size(), 4u);
  EXPECT_EQ((*tokens)[0].text, "demo");
  EXPECT_EQ((*tokens)[1].text, "hi");
  EXPECT_EQ((*tokens)[2].number, 7);

  // The text claims 9 bytes where 3 follow, and the integer has 2 of its 4 bytes. The last body
  // reads as two ";" and then runs out, so reaching the end of the bytes does not count as an end.
  const ReplyBytes cases[] = {
      {3, 'd', 'e'},           // a name without its end
      {22, 9, 0, 'h', 'i', 0},  // a text longer than the body
      {13, 7, 0},              // an integer cut short
      {48, 48},                // no end token
  };
  for (const ReplyBytes& b : cases) EXPECT_FALSE(read_token_text(b)) << b.size();
}

}  // namespace
}  // namespace brenvox::wire
