#include "dataserver/store/current_formats.h"

#include <cstring>

#include "engine/values/format_params.h"

namespace dataserver::store {
namespace {

thread_local const brenvox::wire::SessionFormats* tls_current_formats = nullptr;

}  // namespace

const brenvox::wire::SessionFormats* current_formats() { return tls_current_formats; }

void set_current_formats(const brenvox::wire::SessionFormats* formats) { tls_current_formats = formats; }

const brenvox::wire::SessionFormats& default_formats() {
  static const brenvox::wire::SessionFormats defaults = [] {
    brenvox::FormatParameterBlock b{};
    brenvox::format_params_defaults(b);
    const auto number = [](const brenvox::NumberFormat& n) {
      return brenvox::wire::NumberFormatFields{n.thousands, n.point, n.fraction_fill, n.fraction_pad, n.flags};
    };
    brenvox::wire::SessionFormats f;
    f.justify_numbers_left = b.justify_numbers_left;
    f.fill_char = b.fill_char;
    f.number = number(b.number);
    std::memcpy(f.currency, b.money.currency, sizeof f.currency);
    f.currency[sizeof f.currency - 1] = 0;
    f.money_flags = b.money.flags;
    f.money_number = number(b.money.number);
    f.zone = brenvox::wire::local_zone_name();
    return f;
  }();
  return defaults;
}

}  // namespace dataserver::store
