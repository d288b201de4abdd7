// Reads a data form's Tag (see form_tag.h), piece by piece as activation
// always has, so a tag the shipped forms would not write reads the same way.
#include "app/records/form_tag.h"

#include <string>

#include "controls/common/form_value.h"

namespace tavrel::records {

namespace {

constexpr std::string_view::size_type kNotFound = std::string_view::npos;

std::int16_t number(std::string_view text) {
  return std::int16_t(brenvox::controls::leading_number(text));
}

// The text after the first `mark`, empty when there is none.
std::string_view after(std::string_view text, std::string_view mark) {
  const auto at = text.find(mark);
  return at == kNotFound ? std::string_view() : text.substr(at + mark.size());
}

// The text before the first `mark`, all of it when there is none.
std::string_view tag_before(std::string_view text, std::string_view mark) { return text.substr(0, text.find(mark)); }

}  // namespace

FormTag parse_form_tag(std::string_view tag) {
  FormTag parsed;
  const std::string_view s = after(tag, "|#");
  std::string keys(tag_before(s, "|"));
  for (auto& slot : parsed.key_fields) {
    if (const auto hash = keys.find('#'); hash != kNotFound) {
      slot = number(std::string_view(keys).substr(0, hash));
      keys = keys.substr(hash + 1);
    } else {
      slot = number(keys);
      keys = "-1";
    }
  }
  if (const auto at = s.find("|#"); at != kNotFound) {
    std::string_view v = s.substr(at + 2);
    parsed.validity_fields[0] = number(tag_before(v, ",#"));
    v = after(v, ",#");
    parsed.validity_fields[1] = number(tag_before(v, ",#"));
    v = after(v, ",#");
    parsed.validity_fields[2] = number(v);
    parsed.validity_present = true;
  }
  parsed.grid_count = !tag.empty() && tag[0] == '-' ? std::int16_t(-1) : number(tag.substr(0, 1));
  std::string_view t = tag;
  for (int j = 0; j < parsed.grid_count; ++j) {
    t = after(t, ",");
    parsed.column_counts.push_back(number(tag_before(t, ",")));
  }
  return parsed;
}

}  // namespace tavrel::records
