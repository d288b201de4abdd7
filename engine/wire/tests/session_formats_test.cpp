/*
 * Checks how a session's number, money and zone formats travel with a request. They are turned
 * into bytes, appended after the statement and announced by a flag in the header. The last two
 * bytes give their length, high byte first, so a reader finds them from the end of the message.
 * The last test covers how the local zone name is taken from the environment.
 */
#include "engine/wire/session_formats.h"

#include <gtest/gtest.h>

#include <cstring>

#include "engine/wire/message_header.h"

namespace brenvox::wire {
namespace {

SessionFormats italian() {
  SessionFormats f;
  f.justify_numbers_left = 1;
  f.fill_char = '*';
  f.number = {'.', ',', '0', 0, 5};
  // Three bytes are copied so that the NUL after "L." comes along.
  std::memcpy(f.currency, "L.", 3);
  f.money_flags = 3;
  f.money_number = {'\'', ',', 0, '0', 1};
  f.zone = "Europe/Rome";
  return f;
}

// A request as a server receives it (from offset 8 on): a header, a body
// standing for the packed statement, and the formats when attached.
std::vector<std::uint8_t> request(std::size_t body, const std::vector<std::uint8_t>& formats) {
  // The offsets count from the start of the full message, but these bytes begin after the
  // transport area, so its size is taken off each time.
  std::vector<std::uint8_t> m(kRequestBodyOffset - kMessageTransportBytes + body, 0x5A);
  m[kRequestSessionFormatsFlagOffset - kMessageTransportBytes] = formats.empty() ? 0 : kSessionFormatsAttached;
  m.insert(m.end(), formats.begin(), formats.end());
  return m;
}

TEST(SessionFormats, RideAtTheEndOfARequestAndReadBack) {
  const std::vector<std::uint8_t> bytes = session_formats_bytes(italian());
  const std::vector<std::uint8_t> m = request(60, bytes);
  const auto read = request_session_formats(m);
  ASSERT_TRUE(read);
  EXPECT_EQ(*read, italian());
  EXPECT_EQ(request_bytes_before_session_formats(m), m.size() - bytes.size());
  // The same bytes also read back alone, without a request around them.
  EXPECT_EQ(session_formats_of(bytes), italian());
}

TEST(SessionFormats, ARequestWithoutThemIsReadWhole) {
  // The body's last bytes may look like a length: without the flag they are
  // the statement's.
  std::vector<std::uint8_t> m = request(60, {});
  m[m.size() - 1] = 10;
  m[m.size() - 2] = 0;
  EXPECT_FALSE(request_session_formats(m));
  EXPECT_EQ(request_bytes_before_session_formats(m), m.size());
}

TEST(SessionFormats, GarbledBytesDoNotReadBack) {
  const std::vector<std::uint8_t> good = session_formats_bytes(italian());
  struct Case {
    const char* what;
    void (*spoil)(std::vector<std::uint8_t>&);
  };
  const Case cases[] = {
      {"another layout", [](std::vector<std::uint8_t>& b) { b[0] = 2; }},
      {"a length past the bytes", [](std::vector<std::uint8_t>& b) { b[b.size() - 2] = 0x7F; }},
      {"a length short of them", [](std::vector<std::uint8_t>& b) { --b[b.size() - 1]; }},
      {"a currency without its end", [](std::vector<std::uint8_t>& b) { std::memset(b.data() + 11, 'L', 8); }},
      {"a zone past the end", [](std::vector<std::uint8_t>& b) { b[31] = 200; }},
  };
  for (const Case& c : cases) {
    // Each case spoils its own copy, so the faults do not add up.
    std::vector<std::uint8_t> b = good;
    c.spoil(b);
    EXPECT_FALSE(session_formats_of(b)) << c.what;
  }
  // A length beyond the message's body reads as none attached.
  std::vector<std::uint8_t> m = request(4, good);
  // The flag is still set, but the length is now at least 0xFF00, far more than the message holds.
  // All bytes then count as the statement's.
  m[m.size() - 2] = 0xFF;
  EXPECT_FALSE(request_session_formats(m));
  EXPECT_EQ(request_bytes_before_session_formats(m), m.size());
}

TEST(SessionFormats, LocalZoneComesFromTzFirst) {
  const char* saved = std::getenv("TZ");
  // The value is copied before setenv runs, since the pointer from getenv may no longer hold after
  // it.
  const std::string keep = saved ? saved : "";
  setenv("TZ", ":Europe/Rome", 1);
  EXPECT_EQ(local_zone_name(), "Europe/Rome");
  setenv("TZ", "CET-1CEST,M3.5.0,M10.5.0/3", 1);
  EXPECT_EQ(local_zone_name(), "CET-1CEST,M3.5.0,M10.5.0/3");
  // Testing the pointer and not the copy keeps an empty TZ apart from an unset one, so later tests
  // in the same process find what was there before.
  if (saved) setenv("TZ", keep.c_str(), 1);
  else unsetenv("TZ");
}

}  // namespace
}  // namespace brenvox::wire
