// The login request's bytes (golden), its parsing in both byte orders and
// with damaged input, and the reply's round trip.
#include "engine/wire/login_message.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <string>

#include "engine/wire/message_header.h"

namespace brenvox::wire {
namespace {

// The values make a misplaced or swapped byte visible: the two bytes of the session number differ,
// the password bytes climb from a0 to ab, and the options text has five characters, which the
// sizes and offsets in the tests below depend on.
LoginRequest sample_request() {
  LoginRequest r;
  r.single_flag = true;
  r.session_number = 0x0102;
  r.user = "op1";
  for (std::size_t i = 0; i < r.password.size(); ++i) r.password[i] = static_cast<std::uint8_t>(0xA0 + i);
  r.client_name = "desk7";
  r.app_text = "app";
  r.ident_text = "id";
  r.options = "\\otcp";
  return r;
}

// Runs of equal bytes written as "00*20"; a line per 16 bytes would hide
// nothing more.
std::string hex_runs(const std::vector<std::uint8_t>& bytes) {
  // Equal neighbours merge even across a field border, so two adjacent fields of 01 come out as
  // "01*2" and the zero tail of a text joins a zero field behind it. Every item ends in a space,
  // so an expected string must end in one too.
  std::string out;
  for (std::size_t i = 0; i < bytes.size();) {
    std::size_t j = i;
    while (j < bytes.size() && bytes[j] == bytes[i]) ++j;
    // The longest item is two hex digits, a star, a count of up to 20 digits, a space and the
    // terminator, 25 bytes.
    char item[32];
    if (j - i > 1) std::snprintf(item, sizeof item, "%02x*%zu ", bytes[i], j - i);
    else std::snprintf(item, sizeof item, "%02x ", bytes[i]);
    out += item;
    i = j;
  }
  return out;
}

TEST(LoginMessage, RequestBytesLittleEndian) {
  const std::vector<std::uint8_t> m = build_login_request(sample_request(), ByteOrder::little);
  // The fixed size already counts the options' terminator, so only the five characters come on
  // top: 237 + 5 = 242 bytes. The length at 20 leaves out the first 8 of them: 242 - 8 = 234, or
  // ea.
  ASSERT_EQ(m.size(), kLoginRequestFixedBytes + 5);
  EXPECT_EQ(hex_runs(m),
            // 0..11: transport area and a zero word; 12 base; 20 length 234; 24 capacity 120;
            // 46 kind and 47 form 0
            "00*12 08 00 10 00*5 ea 00*3 78 00*31 "
            // 56 one, 57 \s flag, 58 session, 60 user
            "01*2 02 01 6f 70 31 00*29 "
            // 92 scrambled password; 104 version word
            "a0 a1 a2 a3 a4 a5 a6 a7 a8 a9 aa ab 23 35 00*2 "
            // 108 client name, 140 \a, 172 empty, 204 \i, 236 options
            "64 65 73 6b 37 00*27 61 70*2 00*61 69 64 00*30 5c 6f 74 63 70 00 ");
}

// Loads the numbers back in big-endian order instead of comparing a second golden string. The
// session number 0x0102 now has its high byte first, at 58.
TEST(LoginMessage, RequestBigEndianPutsNumbersTheOtherWay) {
  const std::vector<std::uint8_t> m = build_login_request(sample_request(), ByteOrder::big);
  EXPECT_EQ(load_u32(m.data() + kRequestLengthOffset, ByteOrder::big), m.size() - 8);
  EXPECT_EQ(m[58], 0x01);
  EXPECT_EQ(m[59], 0x02);
  EXPECT_EQ(load_u32(m.data() + 104, ByteOrder::big), kClientVersionWord);
}

// The parser is not told the sender's order. It reports the order in client_order, and the
// request's numbers must come out the same for both senders.
TEST(LoginMessage, ParseFindsTheSendersByteOrder) {
  LoginRequest with_token = sample_request();
  // The twelve token bytes run from 0x51 to 0x51 + 11 = 0x5c and land at 172 to 183; the zero at
  // 184 shows that nothing is written past them.
  for (std::size_t i = 0; i < with_token.resume.size(); ++i) with_token.resume[i] = static_cast<std::uint8_t>(0x51 + i);
  for (ByteOrder order : {ByteOrder::little, ByteOrder::big}) {
    const std::vector<std::uint8_t> m = build_login_request(with_token, order);
    // The token takes the start of the field at 172, as it is, in either order.
    EXPECT_EQ(m[172], 0x51);
    EXPECT_EQ(m[183], 0x5c);
    EXPECT_EQ(m[184], 0);
    // The parser takes the message without its transport bytes, so its input starts later than the
    // buffer offsets used in these tests.
    auto parsed = parse_login_request(std::span(m).subspan(kMessageTransportBytes));
    ASSERT_TRUE(parsed);
    EXPECT_EQ(parsed->client_order, order);
    const LoginRequest& r = parsed->request;
    EXPECT_EQ(r.user, "op1");
    EXPECT_EQ(r.session_number, 0x0102);
    EXPECT_TRUE(r.single_flag);
    EXPECT_EQ(r.password, sample_request().password);
    EXPECT_EQ(r.resume, with_token.resume);
    EXPECT_EQ(r.client_name, "desk7");
    EXPECT_EQ(r.app_text, "app");
    EXPECT_EQ(r.ident_text, "id");
    EXPECT_EQ(r.options, "\\otcp");
  }
}

// Each case damages one place in a fresh copy of a good request, so the refusal can only come from
// that damage. A text field filled to its full width, such as 60 to 91 for the user, has no
// terminator left, and the parser must not read on into the next field to find one.
TEST(LoginMessage, ParseRefusesDamagedRequests) {
  const std::vector<std::uint8_t> good = build_login_request(sample_request(), ByteOrder::little);
  struct Case {
    const char* name;
    std::size_t offset;  // bytes to overwrite, in buffer offsets
    std::size_t count;
    std::uint8_t value;
  } damage[] = {
      {"length fits neither order", kRequestLengthOffset, 1, 0x77},
      {"not a login kind", kRequestKindOffset, 1, 57},
      {"user not terminated", 60, 32, 'x'},
      {"client name not terminated", 108, 32, 'x'},
      {"option \\i not terminated", 204, 32, 'x'},
      {"options not terminated", 236, 6, 'x'},
  };
  for (const Case& c : damage) {
    std::vector<std::uint8_t> m = good;
    // The length case turns ea into 77, which is 119 in little-endian order and 0x77000000 in
    // big-endian order; neither matches the 234 bytes that are there.
    std::fill_n(m.begin() + static_cast<std::ptrdiff_t>(c.offset), c.count, c.value);
    EXPECT_FALSE(parse_login_request(std::span(m).subspan(kMessageTransportBytes))) << c.name;
  }
  // Shorter than the fixed part, with a length field that agrees.
  std::vector<std::uint8_t> short_one(good.begin(), good.begin() + 100);
  // 92 is 100 - 8, so the length field agrees with the buffer and the missing fixed bytes alone
  // must cause the refusal.
  store_u32(short_one.data() + kRequestLengthOffset, 92, ByteOrder::little);
  EXPECT_FALSE(parse_login_request(std::span(short_one).subspan(kMessageTransportBytes)));
  EXPECT_FALSE(parse_login_request({}));
}

TEST(LoginMessage, ReplyRoundTrip) {
  LoginReply r;
  r.origin = 3;
  r.kind = static_cast<std::uint8_t>(ReplyKind::done);
  r.value_26 = 7;
  r.word_28 = 4242;
  r.revision = 0x0501;
  r.login_time = {0xEA, 0x07, 12, 14, 17, 30, 5, 0};
  r.brand = "Quorvant";
  r.zone = "zone-1";
  for (std::size_t i = 0; i < r.resume.size(); ++i) r.resume[i] = static_cast<std::uint8_t>(0xC1 + i);
  std::array<std::uint8_t, kLoginReplyBytes> buffer{};
  write_login_reply(buffer, r);
  // The twelve resume bytes lie at 44 to 55, and 0xC1 + 11 = 0xCC. Looking into the buffer catches
  // a wrong place that writer and reader share.
  EXPECT_EQ(buffer[44], 0xC1);
  EXPECT_EQ(buffer[55], 0xCC);
  const LoginReply back = read_login_reply(buffer);
  EXPECT_EQ(back.resume, r.resume);
  // The test leaves same_order at its default; the reader has to find the order from the buffer
  // alone.
  EXPECT_TRUE(back.same_order);
  EXPECT_EQ(back.kind, r.kind);
  EXPECT_EQ(back.value_26, 7);
  EXPECT_EQ(back.word_28, 4242u);
  EXPECT_EQ(back.revision, 0x0501u);
  EXPECT_EQ(back.login_time, r.login_time);
  EXPECT_EQ(back.brand, "Quorvant");
  EXPECT_EQ(back.zone, "zone-1");
}

// With same_order false the writer lays its numbers out opposite to the host's order. The reader
// must both notice this and swap back.
TEST(LoginMessage, ReplyOfTheOtherOrderIsConverted) {
  LoginReply r;
  r.kind = static_cast<std::uint8_t>(ReplyKind::error_word);
  r.error_24 = 0xFFFFD68E;
  r.same_order = false;
  std::array<std::uint8_t, kLoginReplyBytes> buffer{};
  write_login_reply(buffer, r);
  const LoginReply back = read_login_reply(buffer);
  EXPECT_FALSE(back.same_order);
  // A server of the other order writes its numbers in that order.
  const ByteOrder other = host_order() == ByteOrder::little ? ByteOrder::big : ByteOrder::little;
  // The raw word is checked apart from the reader, because a writer and a reader that both left
  // out the swap would still agree with each other.
  EXPECT_EQ(load_u32(buffer.data() + kReplyWordsOffset, other), 0xFFFFD68Eu);
  EXPECT_EQ(back.error_24, 0xFFFFD68Eu);
}

}  // namespace
}  // namespace brenvox::wire
