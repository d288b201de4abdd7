/*
 * Packs a session's display formats into a byte string that travels at the end of a request, and
 * unpacks it again. The string closes with its own total length, so a receiver finds its start by
 * counting back from the end of the message. Numbers are stored high byte first whatever the
 * peer's order. Writer and reader go through the fields in the same sequence, so a change to one
 * needs the same change in the other. The local zone's name is worked out here too, from the
 * environment or the system's zone link.
 */
#include "engine/wire/session_formats.h"

#include <unistd.h>

#include <climits>
#include <cstdlib>
#include <cstring>

#include "engine/wire/message_header.h"

namespace brenvox::wire {
namespace {

constexpr std::uint8_t kLayoutVersion = 1;
constexpr std::size_t kZoneMax = 255;

void put_number(std::vector<std::uint8_t>& out, const NumberFormatFields& n) {
  out.push_back(static_cast<std::uint8_t>(n.thousands));
  out.push_back(static_cast<std::uint8_t>(n.point));
  out.push_back(static_cast<std::uint8_t>(n.fraction_fill));
  out.push_back(static_cast<std::uint8_t>(n.fraction_pad));
  for (int shift = 24; shift >= 0; shift -= 8) out.push_back(static_cast<std::uint8_t>(n.flags >> shift));
}

// Reading past the end returns zeros and clears ok for good, so a whole run of fields can be read
// first and ok tested once afterwards.
struct Reader {
  std::span<const std::uint8_t> bytes;
  std::size_t at = 0;
  bool ok = true;
  std::uint8_t byte() {
    if (at >= bytes.size()) {
      ok = false;
      return 0;
    }
    return bytes[at++];
  }
  std::uint32_t word() {
    std::uint32_t w = 0;
    for (int i = 0; i < 4; ++i) w = w << 8 | byte();
    return w;
  }
  NumberFormatFields number() {
    NumberFormatFields n;
    n.thousands = static_cast<char>(byte());
    n.point = static_cast<char>(byte());
    n.fraction_fill = static_cast<char>(byte());
    n.fraction_pad = static_cast<char>(byte());
    n.flags = word();
    return n;
  }
};

}  // namespace

std::vector<std::uint8_t> session_formats_bytes(const SessionFormats& f) {
  std::vector<std::uint8_t> out;
  out.push_back(kLayoutVersion);
  out.push_back(f.justify_numbers_left);
  out.push_back(f.fill_char);
  put_number(out, f.number);
  for (char c : f.currency) out.push_back(static_cast<std::uint8_t>(c));
  for (int shift = 24; shift >= 0; shift -= 8) out.push_back(static_cast<std::uint8_t>(f.money_flags >> shift));
  put_number(out, f.money_number);
  // A zone name too long for its length byte is sent as empty; cutting it would produce a
  // different name.
  const std::size_t zone = f.zone.size() <= kZoneMax ? f.zone.size() : 0;
  out.push_back(static_cast<std::uint8_t>(zone));
  out.insert(out.end(), f.zone.begin(), f.zone.begin() + static_cast<std::ptrdiff_t>(zone));
  // The total counts its own two bytes. With an 8-byte currency the fixed part is 34 bytes, so the
  // zone "UTC" gives 37, stored as 0 and 37.
  const std::size_t total = out.size() + 2;
  out.push_back(static_cast<std::uint8_t>(total >> 8));
  out.push_back(static_cast<std::uint8_t>(total));
  return out;
}

std::optional<SessionFormats> session_formats_of(std::span<const std::uint8_t> bytes) {
  if (bytes.size() < 2) return std::nullopt;
  const std::size_t total = std::size_t{bytes[bytes.size() - 2]} << 8 | bytes[bytes.size() - 1];
  // The span must be exactly one set of formats, with nothing before or behind it.
  if (total != bytes.size()) return std::nullopt;
  Reader r{bytes.first(total - 2)};
  if (r.byte() != kLayoutVersion) return std::nullopt;
  SessionFormats f;
  f.justify_numbers_left = r.byte();
  f.fill_char = r.byte();
  f.number = r.number();
  for (char& c : f.currency) c = static_cast<char>(r.byte());
  f.money_flags = r.word();
  f.money_number = r.number();
  const std::size_t zone = r.byte();
  // The zone has to fill the rest exactly. This test comes before the assign, which would
  // otherwise read beyond the bytes.
  if (!r.ok || r.at + zone != r.bytes.size()) return std::nullopt;
  f.zone.assign(reinterpret_cast<const char*>(r.bytes.data() + r.at), zone);
  // The currency is a zero-ended text of at most 7 characters.
  if (std::memchr(f.currency, 0, sizeof f.currency) == nullptr) return std::nullopt;
  return f;
}

namespace {

// The length of the formats a request carries at its end, or 0.
std::size_t attached_length(std::span<const std::uint8_t> m) {
  // The header's offsets count from the start of the message with its transport area, while m
  // begins behind that area.
  constexpr std::size_t flag = kRequestSessionFormatsFlagOffset - kMessageTransportBytes;
  constexpr std::size_t body = kRequestBodyOffset - kMessageTransportBytes;
  if (m.size() <= body || m[flag] != kSessionFormatsAttached) return 0;
  const std::size_t total = std::size_t{m[m.size() - 2]} << 8 | m[m.size() - 1];
  // The length must cover at least its own two bytes and may not reach back into the request's
  // head: with 50 bytes behind the head, a total of 60 counts as no formats.
  return total >= 2 && total <= m.size() - body ? total : 0;
}

}  // namespace

std::optional<SessionFormats> request_session_formats(std::span<const std::uint8_t> m) {
  const std::size_t total = attached_length(m);
  if (total == 0) return std::nullopt;
  return session_formats_of(m.last(total));
}

// Uses the same length as request_session_formats, so the two agree on where the formats begin.
// Formats whose length holds but whose content is refused there are still left out of this count.
std::size_t request_bytes_before_session_formats(std::span<const std::uint8_t> m) {
  return m.size() - attached_length(m);
}

std::string local_zone_name() {
  // TZ is read on each call and wins over the system's zone; an empty value counts as unset. A
  // leading colon is dropped, so ":Europe/Paris" gives "Europe/Paris".
  if (const char* tz = std::getenv("TZ"); tz && *tz) return tz[0] == ':' ? std::string(tz + 1) : std::string(tz);
  // The system's zone is looked up once; requests ask for it every time.
  static const std::string system_zone = [] {
    char target[PATH_MAX];
    // readlink adds no terminator, so the path is built from the returned length.
    const ssize_t n = ::readlink("/etc/localtime", target, sizeof target - 1);
    // Without the file the C library keeps universal time.
    if (n <= 0) return ::access("/etc/localtime", F_OK) != 0 ? std::string("UTC") : std::string();
    const std::string path(target, static_cast<std::size_t>(n));
    const std::string marker = "zoneinfo/";
    // The zone's name is what follows the last marker: "/usr/share/zoneinfo/Europe/Paris" gives
    // "Europe/Paris". A link without the marker gives an empty name, as does a zone file that is
    // no link.
    const std::size_t at = path.rfind(marker);
    return at == std::string::npos ? std::string() : path.substr(at + marker.size());
  }();
  return system_zone;
}

}  // namespace brenvox::wire
