// Bindings that several layouts give a field: a three-digit code looked up
// in a table, shown with its description, with no range of its own.
#pragma once

#include <string_view>

#include "app/requests/mask_layout.h"

namespace tavrel::requests {

constexpr FieldBinding three_digit_code(std::string_view codice, std::string_view decodifica) {
  return {.tipo = field_type::kNumber,
          .lunghezza = 3,
          .range = "",
          .picture = "#N = #I",
          .codice = codice,
          .decodifica = decodifica,
          .perc_stat = 80};
}

// An event's code, described from the events table.
inline constexpr FieldBinding kEventCode = three_digit_code("Eventi.CODICE", "Eventi.DESCRI");

}  // namespace tavrel::requests
