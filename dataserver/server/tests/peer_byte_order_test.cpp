// Byte order between the engine and a dataserver that speaks big-endian:
// the fixed vectors of the peer's layout through both sides' codecs, values
// by storage code, replies bounded by their length, and packed requests,
// rows and a dictionary that cross from one side to the other unchanged.
#include "dataserver/server/peer_byte_order.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "dataserver/server/big_endian_codec.h"
#include "dataserver/server/reply_writer.h"
#include "engine/base/error_codes.h"
#include "engine/wire/byte_fields.h"
#include "engine/wire/byte_order_conversion.h"
#include "engine/wire/dictionary_writer.h"
#include "engine/wire/message_header.h"
#include "engine/wire/opcodes.h"
#include "engine/wire/packed_statement.h"
#include "engine/wire/reply_message.h"
#include "engine/wire/tests/dictionary_fixture.h"
#include "engine/wire/tests/every_statement.h"
#include "engine/wire/token_text.h"

namespace dataserver::peer_byte_order_test {
namespace {

using namespace brenvox::wire;
using Bytes = std::vector<std::uint8_t>;
using Direction = PeerOrderCodec::Direction;

const PeerOrderCodec kEngineToPeer(Direction::to_peer);
const PeerOrderCodec kEngineToHost(Direction::to_host);
const BigEndianCodec kServerDecode(BigEndianCodec::Mode::decode);
const BigEndianCodec kServerEncode(BigEndianCodec::Mode::encode);

constexpr std::size_t kRequestBodyOffset = 48;
constexpr brenvox::TypeWord kIntegerType = 0x400D;  // storage 13, length 4
constexpr brenvox::TypeWord kVarchar10 = 0xA007;    // storage 7, length 10
constexpr brenvox::TypeWord kDate = 0x4009;         // storage 9, length 4
constexpr brenvox::TypeWord kDouble = 0x800E;       // storage 14, length 8
constexpr brenvox::TypeWord kTinyInteger = 0x100C;  // storage 12, length 1
constexpr brenvox::TypeWord kLongDouble = 0xA00E;   // storage 14, length 10

Bytes host32(std::uint32_t v) {
  Bytes b(4);
  store_u32(b.data(), v, host_order());
  return b;
}

enum class Word { plain, type, key, op, node_flags, flag_bits };

std::uint32_t convert(const FieldCodec& codec, Word word, std::uint8_t* field) {
  switch (word) {
    case Word::plain: return codec.u32(field);
    case Word::type: return codec.type_word(field);
    case Word::key: return codec.key_word(field);
    case Word::op: return codec.operator_word(field);
    case Word::node_flags: return codec.node_flags(field);
    case Word::flag_bits: return codec.flag_bits(field);
  }
  return 0;
}

// Each word as the peer writes it, and what comes back of it.
TEST(PeerByteOrderTest, PackedWordsTakeThePeersLayoutOnBothSides) {
  struct Case {
    const char* what;
    Word word;
    std::uint32_t host;
    Bytes peer;
    std::uint32_t back;  // bits that do not travel come back cleared
  };
  const Case cases[] = {
      {"plain number", Word::plain, 0x01020304, {1, 2, 3, 4}, 0x01020304},
      {"INTEGER type word", Word::type, 0x400D, {0x68, 0, 0, 4}, 0x400D},
      {"DECIMAL(12,2) type word", Word::type, 12u << 12 | 2u << 5 | 11u, {0x58, 0x20, 0, 12}, 12u << 12 | 2u << 5 | 11u},
      {"key of kind 1, id 5", Word::key, 5u << 12 | 1u, {0, 0x10, 0, 5}, 5u << 12 | 1u},
      {"operator word: count 2, group 3, flags 23 and 26, code 17", Word::op,
       2u << 16 | 3u << 19 | 1u << 23 | 1u << 26 | 17u << 27 | 0xBEEF, {0, 0, 0x47, 0x31},
       2u << 16 | 3u << 19 | 1u << 23 | 1u << 26 | 17u << 27},
      {"node flags: bytes 0xAB, 0xCD, bits 16 and 31", Word::node_flags, 0xABu | 0xCDu << 8 | 1u << 16 | 1u << 31,
       {0xAB, 0xCD, 0x80, 0x01}, 0xABu | 0xCDu << 8 | 1u << 16 | 1u << 31},
      {"privilege word: SELECT and the grant option of SELECT", Word::flag_bits, 1u << 20 | 1u << 26 | 0x12345,
       {0, 0, 0x08, 0x20}, 1u << 20 | 1u << 26},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    for (const FieldCodec* out : {static_cast<const FieldCodec*>(&kEngineToPeer), static_cast<const FieldCodec*>(&kServerEncode)}) {
      Bytes field = host32(c.host);
      EXPECT_EQ(convert(*out, c.word, field.data()), c.host);
      EXPECT_EQ(field, c.peer);
    }
    for (const FieldCodec* in : {static_cast<const FieldCodec*>(&kEngineToHost), static_cast<const FieldCodec*>(&kServerDecode)}) {
      Bytes field = c.peer;
      EXPECT_EQ(convert(*in, c.word, field.data()), c.back);
      EXPECT_EQ(field, host32(c.back));
    }
  }
}

// A value converts by its storage code and length, and only as far as
// its numbers go.
TEST(PeerByteOrderTest, TypedValuesConvertOnlyTheirNumbers) {
  double one = 1.0;
  Bytes one_host(8);
  std::memcpy(one_host.data(), &one, 8);
  struct Case {
    const char* what;
    brenvox::TypeWord type;
    Bytes host;
    Bytes peer;
  };
  const Case cases[] = {
      {"INTEGER", kIntegerType, host32(0x01020304), {1, 2, 3, 4}},
      {"VARCHAR: its length alone", kVarchar10, {5, 0, 'h', 'e', 'l', 'l', 'o', 0, 0, 0, 0, 0}, {0, 5, 'h', 'e', 'l', 'l', 'o', 0, 0, 0, 0, 0}},
      {"DATE: its first 16 bits", kDate, {1, 2, 3, 4}, {2, 1, 3, 4}},
      {"DOUBLE 1.0", kDouble, one_host, {0x3F, 0xF0, 0, 0, 0, 0, 0, 0}},
      {"one-byte integer: nothing", kTinyInteger, {7}, {7}},
      {"10-byte float: nothing", kLongDouble, Bytes(10, 9), Bytes(10, 9)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Bytes engine = c.host, server = c.host;
    EXPECT_TRUE(convert_typed_data(engine, c.type, kEngineToPeer));
    EXPECT_TRUE(convert_typed_data(server, c.type, kServerEncode));
    EXPECT_EQ(engine, c.peer);
    EXPECT_EQ(server, c.peer);
    EXPECT_TRUE(convert_typed_data(engine, c.type, kEngineToHost));
    EXPECT_EQ(engine, c.host);
  }
  Bytes short_integer(2);
  EXPECT_FALSE(convert_typed_data(short_integer, kIntegerType, kEngineToHost));
}

// Only the status and the fields of its kind are converted, never past
// what arrived.
TEST(PeerByteOrderTest, RepliesConvertTheirStatusAndKindFieldsWithinTheirLength) {
  Bytes done(kReplyBodyOffset + 8, 0);
  done[kReplyKindOffset] = 9;
  store_u32(&done[kReplyErrorOffset], 0x11223344, ByteOrder::big);
  store_u32(&done[kReplyWordsOffset], 0x55667788, ByteOrder::big);
  ASSERT_TRUE(convert_reply(done, kEngineToHost));
  EXPECT_EQ(load_u32(&done[kReplyErrorOffset], host_order()), 0x11223344u);
  EXPECT_EQ(load_u32(&done[kReplyWordsOffset], ByteOrder::big), 0x55667788u) << "kind 9 has its status alone";

  // A database-number reply stops after its word, where an open reply's
  // dictionary would go on; nothing past the 40 bytes is touched (the
  // sanitizers see to that).
  Bytes number(kReplyBodyOffset, 0);
  number[kReplyKindOffset] = 6;
  store_u32(&number[kReplyWordsOffset], 42, ByteOrder::big);
  ASSERT_TRUE(convert_reply(number, kEngineToHost));
  EXPECT_EQ(load_u32(&number[kReplyWordsOffset], host_order()), 42u);

  // A reply too short for a header is refused.
  Bytes cut(kReplyBodyOffset - 1, 0);
  EXPECT_FALSE(convert_reply(cut, kEngineToHost));
}

// Server output arrives with its count, lengths and values in our order.
TEST(PeerByteOrderTest, ServerOutputCrossesInTheServersOrder) {
  struct Case {
    const char* what;
    Bytes reply;
  };
  const Case cases[] = {
      {"text", output_text_reply({"2026-12-15", "a longer second line"})},
      {"a named integer", output_integers_reply({{"counted", 0x01020304}})},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Bytes sent = reply_to_big_endian(c.reply, {});
    EXPECT_NE(sent, c.reply);
    Bytes received(kMessageTransportBytes, 0);
    received.insert(received.end(), sent.begin(), sent.end());
    ASSERT_TRUE(convert_reply(received, kEngineToHost));
    Bytes expected(kMessageTransportBytes, 0);
    expected.insert(expected.end(), c.reply.begin(), c.reply.end());
    received[kReplyOrderOffset] = expected[kReplyOrderOffset];
    EXPECT_EQ(received, expected);
  }
}

// A fetch carries the dataserver's statement id back exactly as it came.
TEST(PeerByteOrderTest, AFetchConvertsItsHeaderAlone) {
  Bytes m(kRequestBodyOffset + 4, 0);
  m[kRequestKindOffset] = brenvox::op::kFetch;
  store_u32(&m[kRequestLengthOffset], static_cast<std::uint32_t>(m.size() - kMessageTransportBytes), host_order());
  const Bytes id = {0xDE, 0xAD, 0xBE, 0xEF};
  std::copy(id.begin(), id.end(), m.begin() + kRequestBodyOffset);
  ASSERT_TRUE(convert_request(m, kEngineToPeer));
  EXPECT_EQ(load_u32(&m[kRequestLengthOffset], ByteOrder::big), m.size() - kMessageTransportBytes);
  EXPECT_EQ(Bytes(m.begin() + kRequestBodyOffset, m.end()), id);
}

// A statement sent as token text: a leading line marker, the tokens, the end.
Bytes token_text_request(const Bytes& tokens) {
  Bytes m(kRequestBodyOffset, 0);
  m[kRequestFormOffset] = kTokenTextForm;
  const Bytes leading_line = {token::kLine, 0x34, 0x12};
  m.insert(m.end(), leading_line.begin(), leading_line.end());
  m.insert(m.end(), tokens.begin(), tokens.end());
  m.push_back(token::kEnd);
  store_u32(&m[kRequestLengthOffset], static_cast<std::uint32_t>(m.size() - kMessageTransportBytes), host_order());
  return m;
}

// Each token's numbers turn by its kind; the leading line marker, names,
// keywords and characters stay. The server reads back what was sent.
TEST(PeerByteOrderTest, TokenTextTurnsTheNumbersOfEachToken) {
  double one = 1.0;
  Bytes one_host(8);
  std::memcpy(one_host.data(), &one, 8);
  Bytes double_host = {token::kDouble}, double_peer = {token::kDouble, 0x3F, 0xF0, 0, 0, 0, 0, 0, 0};
  double_host.insert(double_host.end(), one_host.begin(), one_host.end());
  struct Case {
    const char* what;
    Bytes host;
    Bytes peer;
  };
  const Case cases[] = {
      {"name and keyword", {token::kName, 'a', 'b', 0, token::kSecondary, 9}, {token::kName, 'a', 'b', 0, token::kSecondary, 9}},
      {"a line marker after a token", {token::kSecondary, 9, token::kLine, 7, 0}, {token::kSecondary, 9, token::kLine, 0, 7}},
      {"SMALLINT", {token::kSmallInt, 0x34, 0x12}, {token::kSmallInt, 0x12, 0x34}},
      {"INTEGER", {token::kInteger, 4, 3, 2, 1}, {token::kInteger, 1, 2, 3, 4}},
      {"unsigned 16 and 32 bits", {token::kUnsignedSmall, 2, 1, token::kUnsigned, 4, 3, 2, 1},
       {token::kUnsignedSmall, 1, 2, token::kUnsigned, 1, 2, 3, 4}},
      {"DATE: its day number", {token::kDate, 1, 2, 3, 4}, {token::kDate, 2, 1, 3, 4}},
      {"TIMESTAMP: its day number", {token::kTimestamp, 1, 2, 3, 4, 5, 6, 7, 8}, {token::kTimestamp, 2, 1, 3, 4, 5, 6, 7, 8}},
      {"FLOAT", {token::kFloat, 4, 3, 2, 1}, {token::kFloat, 1, 2, 3, 4}},
      {"DOUBLE 1.0", double_host, double_peer},
      {"text: its count alone", {token::kText, 5, 0, 'h', 'e', 'l', 'l', 'o', 0}, {token::kText, 0, 5, 'h', 'e', 'l', 'l', 'o', 0}},
      {"binary", {token::kBinary, 2, 0, 0xAA, 0xBB}, {token::kBinary, 0, 2, 0xAA, 0xBB}},
      {"long characters and long binary", {token::kLongChar, 1, 0, 'x', token::kLongBinary, 1, 0, 0xCC},
       {token::kLongChar, 0, 1, 'x', token::kLongBinary, 0, 1, 0xCC}},
      {"DECIMAL: its count, not its scale or digits", {token::kDecimal, 3, 0, 2, 0, 1, 2, 3},
       {token::kDecimal, 0, 3, 2, 0, 1, 2, 3}},
      {"one-byte integer, TIME and a 10-byte float stay", {token::kTinyInt, 5, 17, 1, 2, 3, 4, 33, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10},
       {token::kTinyInt, 5, 17, 1, 2, 3, 4, 33, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10}},
      {"a NULL INTEGER", {token::kNullPrefix, token::kInteger, 0, 0, 0, 1}, {token::kNullPrefix, token::kInteger, 1, 0, 0, 0}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const Bytes sent = token_text_request(c.host);
    Bytes wire = sent;
    ASSERT_TRUE(convert_request(wire, kEngineToPeer));
    const Bytes body(wire.begin() + kRequestBodyOffset + 3, wire.end() - 1);
    EXPECT_EQ(body, c.peer);
    EXPECT_EQ(wire[kRequestBodyOffset + 1], 0x34) << "the leading line marker stays";
    Bytes received(wire.begin() + kMessageTransportBytes, wire.end());
    ASSERT_TRUE(request_from_big_endian(received));
    EXPECT_EQ(received, Bytes(sent.begin() + kMessageTransportBytes, sent.end()));
  }
}

// A count that runs past the message, or text without an end, is refused
// on both sides.
TEST(PeerByteOrderTest, TokenTextThatOverrunsIsRefused) {
  const Bytes cases[] = {
      {token::kText, 0x40, 0, 'h', 'i', 0},
      {token::kName, 'a', 'b'},
      {token::kInteger, 1, 2},
  };
  for (const Bytes& tokens : cases) {
    Bytes m(kRequestBodyOffset, 0);
    m[kRequestFormOffset] = kTokenTextForm;
    m.insert(m.end(), tokens.begin(), tokens.end());
    Bytes engine = m;
    EXPECT_FALSE(convert_request(engine, kEngineToPeer)) << tokens.size();
    Bytes received(m.begin() + kMessageTransportBytes, m.end());
    EXPECT_FALSE(request_from_big_endian(received)) << tokens.size();
  }
  // Without its end token a stream is refused as well.
  Bytes open_ended(kRequestBodyOffset, 0);
  open_ended[kRequestFormOffset] = kTokenTextForm;
  open_ended.push_back(token::kSemicolon);
  EXPECT_FALSE(convert_request(open_ended, kEngineToPeer));
}

// A request as the engine sends it: packed at the message base, framed.
Bytes framed_request(const brenvox::StatementRecord& s) {
  Bytes m(pack_statement(s, kMessageBaseAddress, host_order(), nullptr, 0));
  pack_statement(s, kMessageBaseAddress, host_order(), m.data(), static_cast<std::uint32_t>(m.size()));
  store_u32(&m[kRequestBaseOffset], kMessageBaseAddress + kMessageTransportBytes, host_order());
  store_u32(&m[kRequestLengthOffset], static_cast<std::uint32_t>(m.size() - kMessageTransportBytes), host_order());
  return m;
}

// Every plan operation and value kind goes through the engine's conversion
// and the server's big-endian reader and reads back as it was packed.
TEST(PeerByteOrderTest, PackedRequestsReachTheServerAsTheyWerePacked) {
  for (const brenvox::StatementRecord& s : brenvox::test_trees::every_statement()) {
    SCOPED_TRACE(s.index());
    const Bytes sent = framed_request(s);
    Bytes wire = sent;
    ASSERT_TRUE(convert_request(wire, kEngineToPeer));
    EXPECT_NE(wire, sent);
    Bytes received(wire.begin() + kMessageTransportBytes, wire.end());
    ASSERT_TRUE(request_from_big_endian(received));
    Bytes record(kMessageTransportBytes, 0);
    record.insert(record.end(), received.begin(), received.end());
    brenvox::StatementRecord read;
    ASSERT_EQ(read_packed_statement(record.data(), record.size(), kMessageBaseAddress, host_order(), read), 0);
    EXPECT_EQ(framed_request(read), sent);
  }
}

// A request whose pointer leaves the message is refused, not followed.
TEST(PeerByteOrderTest, APointerOutsideTheRequestIsRefused) {
  Bytes wire = framed_request(brenvox::test_trees::every_statement().front());
  ASSERT_TRUE(convert_request(wire, kEngineToPeer));
  store_u32(&wire[60], kMessageBaseAddress + 0x100000, ByteOrder::big);  // the SELECT's holder
  Bytes received(wire.begin() + kMessageTransportBytes, wire.end());
  EXPECT_FALSE(request_from_big_endian(received));
}

// Rows the server sends big-endian read back as it wrote them.
TEST(PeerByteOrderTest, RowsCrossInTheServersOrder) {
  std::vector<brenvox::ColumnDescriptor> columns(3);
  columns[0].type = kIntegerType;
  columns[1].type = kVarchar10;
  columns[2].type = kDouble;
  const std::uint32_t row_length = brenvox::compute_row_layout(3, columns.data());
  Bytes rows(2 * row_length);
  for (std::size_t i = 0; i < rows.size(); ++i) rows[i] = static_cast<std::uint8_t>(i * 7);
  Bytes reply(kReplyBodyOffset - kMessageTransportBytes, 0);
  reply[kReplyKindOffset - kMessageTransportBytes] = reply::kRows;
  store_u16(&reply[34 - kMessageTransportBytes], 2, host_order());
  store_u32(&reply[36 - kMessageTransportBytes], row_length, host_order());
  reply.insert(reply.end(), rows.begin(), rows.end());

  Bytes sent = reply_to_big_endian(reply, columns);
  ASSERT_EQ(sent.size(), reply.size());
  EXPECT_EQ(sent[kReplyOrderOffset - kMessageTransportBytes], 0) << "the reply says the orders differ";
  Bytes received(kMessageTransportBytes, 0);
  received.insert(received.end(), sent.begin(), sent.end());
  ASSERT_TRUE(convert_reply(received, kEngineToHost));
  EXPECT_EQ(load_u16(&received[34], host_order()), 2);
  Bytes converted(received.begin() + kReplyBodyOffset, received.end());
  EXPECT_NE(converted, rows);
  ASSERT_TRUE(convert_rows(converted, row_length, columns, kEngineToHost));
  EXPECT_EQ(converted, rows);

  // Rows whose columns nobody named are refused rather than sent wrong.
  Bytes refused = reply_to_big_endian(reply, {});
  EXPECT_EQ(refused[kReplyKindOffset - kMessageTransportBytes], reply::kErrorWord);
}

// The dictionary the server sends big-endian is the one it wrote, once the
// engine has converted it.
TEST(PeerByteOrderTest, ADictionaryCrossesInTheServersOrder) {
  Bytes written;
  ASSERT_EQ(write_dictionary(fixture::demo_dictionary(), &written), brenvox::err::kOk);
  written[kReplyKindOffset] = reply::kDatabaseNumber;  // as the open handler answers
  Bytes sent = reply_to_big_endian(Bytes(written.begin() + kMessageTransportBytes, written.end()), {});
  Bytes received(kMessageTransportBytes, 0);
  received.insert(received.end(), sent.begin(), sent.end());
  EXPECT_NE(received, written);
  ASSERT_TRUE(convert_reply(received, kEngineToHost));
  received[kReplyOrderOffset] = written[kReplyOrderOffset];
  EXPECT_EQ(received, written);
}

}  // namespace
}  // namespace dataserver::peer_byte_order_test
