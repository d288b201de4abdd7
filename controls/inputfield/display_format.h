// A field's two texts for one value: the canonical text the person edits
// while the field has the focus (`Input`: digits only for dates and times,
// "." before a number's decimals) and the display text shown when it has
// not (dd/mm/yyyy, hh:mm, "1.234,50").
#pragma once

#include <optional>
#include <string>

#include "controls/common/form_value.h"

namespace brenvox::fendrix {

struct FieldTexts {
  std::string input;
  std::string display;
};

// How a number's whole digits are shown: grouped by three with "." points
// (amounts, readings, counts) or plain (codes, ids, years, document numbers).
enum class WholeDigits { grouped, plain };

// Nothing for an empty value; the host assigns values of the field's kind, and
// a value of another kind is shown as its own display text.
std::optional<FieldTexts> texts_of_value(int tipo, int decimali, const controls::FormValue& value, WholeDigits whole);

}  // namespace brenvox::fendrix
