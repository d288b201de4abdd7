// Connect-address and port rules of the tcp driver.
#include "engine/net/tcp/tcp_address.h"

#include <cctype>
#include <cstring>
#include <vector>

#include "engine/base/error_codes.h"
#include "engine/net/brand_table.h"
#include "engine/net/connect_options.h"

namespace brenvox::net {
namespace {


// Splits a server name and its connect options into host, service and brand, then maps a service
// and brand to a port. The two steps are separate: parsing leaves the service as text, and the
// port function decides whether that text is a number or a name to hash. Neither keeps state
// between calls.
constexpr std::size_t kHostMax = 60, kServiceMax = 40, kBrandMax = 32, kAddressMax = 160, kServerNameMax = 40;
constexpr std::size_t kNumberTextMax = 21;
constexpr const char* kDefaultBrand = "Quorvant";
constexpr std::int32_t kPortBase = 50370;
constexpr std::int32_t kPortSpread = 503;
constexpr long kPortMax = 65535;

// The engine's character classes as the port hash counts them: letters,
// digits, punctuation and spaces; control bytes and bytes without a class
// are passed over.
bool counts_in_hash(unsigned char c) {
  if (c == ' ' || (c >= '\t' && c <= '\r')) return true;
  if (c >= '!' && c <= '~') return true;
  return (c >= 0x80 && c <= 0x9F) || c == 0xA7 || c == 0xAE || c == 0xAF || c == 0xBE || c == 0xBF ||
         (c >= 0xCB && c <= 0xCF) || c == 0xD8;
}

// The number of a service text that is one, as "  -12  "; false otherwise.
bool service_number(const char* text, long* out) {
  const char* p = text;
  while (*p == ' ') ++p;
  const char* start = p;
  if (*p == '-') ++p;
  const char* digits = p;
  while (std::isdigit(static_cast<unsigned char>(*p))) ++p;
  // The sign counts towards the limit. A text that is too long or has no digits is not a number,
  // so its caller hashes it as a name.
  if (p == digits || static_cast<std::size_t>(p - start) > kNumberTextMax) return false;
  const char* end = p;
  while (*p == ' ') ++p;
  if (*p) return false;
  // Anything longer than six digits is out of range anyway.
  long n = 0;
  // Stopping once n passes 65536 keeps it from overflowing, and the cut-off value is still out of
  // range: 7000000 stops at 70000.
  for (const char* d = digits; d < end && n <= kPortMax + 1; ++d) n = n * 10 + (*d - '0');
  *out = *start == '-' ? -n : n;
  return true;
}

}  // namespace

std::uint16_t service_port(const char* service, const char* brand) {
  std::int32_t number = brand_number(brand);
  if (number == kBrandNone) {
    if (const BrandRecord* r = brand_record_by_description(brand)) number = brand_number(r->name);
  }
  long n = 0;
  if (service_number(service ? service : "", &n)) {
    // This brand uses the port above the one written: 8080 gives 8081, and 65535 gives 0.
    if (number == kBrandHttp) ++n;
    return n >= 1 && n <= kPortMax ? static_cast<std::uint16_t>(n) : 0;
  }
  const std::int32_t base =
      number == kBrandNone || number == kBrandVardune || number == kBrandQuorvant ? kPortBase
                                                                                 : kPortBase - kPortSpread * number;
  std::uint32_t h = 1;  // wraps as the 32-bit signed hash does
  for (const char* p = service ? service : ""; *p; ++p) {
    const auto c = static_cast<unsigned char>(*p);
    if (!counts_in_hash(c)) continue;
    // The signed byte makes codes from 0x80 up negative, which changes the hash; letter case does
    // not.
    const auto lower = static_cast<std::int8_t>(c >= 'A' && c <= 'Z' ? c + ('a' - 'A') : c);
    h = static_cast<std::uint32_t>(lower + 1) * h + 1;
  }
  // The signed remainder may be negative, so its size is added, 0 to 502. For "a" on the default
  // base, h is 98 * 1 + 1 = 99 and the port 50469.
  const std::int32_t rest = static_cast<std::int32_t>(h) % kPortSpread;
  return static_cast<std::uint16_t>(base + (rest < 0 ? -rest : rest));
}

ErrorCode parse_tcp_address(const char* server, const char* options, TcpAddress* out) {
  if (!options || std::strlen(options) < 3) return err::kInvalidConnectOptions;
  if (!server || !*server || std::strlen(server) > kServerNameMax) return err::kInvalidServerName;
  *out = {};
  out->service = connect_option(options, 'n', kServiceMax);
  out->host = connect_option(options, 'z', kHostMax);
  out->brand = connect_option(options, 'b', kBrandMax);
  if (out->brand.empty()) out->brand = kDefaultBrand;
  // With both named, the address is not consulted; otherwise it fills only the missing one.
  if (!out->service.empty() && !out->host.empty()) return 0;

  std::string address = connect_option(options, 'o', kAddressMax);
  if (address.empty()) address = std::string(options).substr(0, kAddressMax);
  const std::vector<std::string> fields = address_fields(address);
  if (!fields.empty() && out->host.empty()) out->host = fields[0].substr(0, kHostMax);
  if (fields.size() > 1 && out->service.empty()) out->service = fields[1].substr(0, kServiceMax);

  // The server name, already limited to 40 characters, is the last resort and may itself be a port
  // number.
  if (out->service.empty()) out->service = server;
  if (out->host.empty()) out->host = "localhost";
  return 0;
}

}  // namespace brenvox::net
