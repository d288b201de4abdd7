// What a dataserver needs of a session to convert as the client does: the
// justification and fill of numbers in a CHAR, the number and money
// formats, and the client's time zone. It rides at the end of a packed
// statement request, flagged in the header's otherwise unused byte 44, in
// a fixed (big-endian) layout of its own, so that no byte-order
// conversion touches it and a server that knows nothing of it reads the
// request as before.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace brenvox::wire {

constexpr std::size_t kRequestSessionFormatsFlagOffset = 44;
constexpr std::uint8_t kSessionFormatsAttached = 1;
// The first dataserver revision (login reply) that reads them: an older
// server refuses any byte after the packed statement, so it is sent none.
constexpr std::uint32_t kSessionFormatsRevision = 0x0101;

struct NumberFormatFields {
  char thousands = ',';
  char point = '.';
  char fraction_fill = '0';
  char fraction_pad = 0;
  std::uint32_t flags = 0;
  friend bool operator==(const NumberFormatFields&, const NumberFormatFields&) = default;
};

struct SessionFormats {
  std::uint8_t justify_numbers_left = 0;
  std::uint8_t fill_char = ' ';
  NumberFormatFields number;
  char currency[8] = {};
  std::uint32_t money_flags = 0;
  NumberFormatFields money_number;
  // The client's time zone as the C library names it (a zone name or a
  // POSIX rule); empty when the client could not tell.
  std::string zone;
  friend bool operator==(const SessionFormats&, const SessionFormats&) = default;
};

// The bytes appended to a request (their own length in the last two).
std::vector<std::uint8_t> session_formats_bytes(const SessionFormats& f);
// The formats those bytes hold; nullopt when they do not read back.
std::optional<SessionFormats> session_formats_of(std::span<const std::uint8_t> bytes);
// Those of a request message (from offset 8 on, as a server receives it);
// nullopt when the request carries none or they do not read back.
std::optional<SessionFormats> request_session_formats(std::span<const std::uint8_t> message);
// The bytes of a request message before them (all when it carries none).
std::size_t request_bytes_before_session_formats(std::span<const std::uint8_t> message);

// The name of this process's local time zone: TZ without a leading ":",
// else the zone /etc/localtime links to; empty when neither tells.
std::string local_zone_name();

}  // namespace brenvox::wire
