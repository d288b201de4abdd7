/*
 * Copies the session's number, money and justification formats field by field into the wire form
 * and adds the local zone name.
 */
#include "engine/values/session_formats_of.h"

#include <cstring>

namespace brenvox {
namespace {

wire::NumberFormatFields number_fields(const NumberFormat& n) {
  return {n.thousands, n.point, n.fraction_fill, n.fraction_pad, n.flags};
}

}  // namespace

wire::SessionFormats session_formats_of(const FormatParameterBlock& block) {
  wire::SessionFormats s;
  s.justify_numbers_left = block.justify_numbers_left;
  s.fill_char = block.fill_char;
  s.number = number_fields(block.number);
  std::memcpy(s.currency, block.money.currency, sizeof s.currency);
  // memcpy takes the whole array without looking for its end, so the last byte is forced to zero
  // here.
  s.currency[sizeof s.currency - 1] = 0;
  s.money_flags = block.money.flags;
  s.money_number = number_fields(block.money.number);
  s.zone = wire::local_zone_name();
  return s;
}

}  // namespace brenvox
