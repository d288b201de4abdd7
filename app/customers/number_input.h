// Numbers handed to an input field's Input by the customer form's commands:
// the plain number text without the blank in front of a positive number,
// which a number field would refuse as typed text.
#pragma once

#include <string>

#include "controls/common/form_value.h"

namespace tavrel::customers {

inline std::string number_input(std::string plain_number_text) {
  if (!plain_number_text.empty() && plain_number_text.front() == ' ') plain_number_text.erase(0, 1);
  return plain_number_text;
}

inline std::string number_input(double value) { return number_input(brenvox::controls::plain_number_text(value)); }

}  // namespace tavrel::customers
