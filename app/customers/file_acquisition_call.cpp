// The file acquisition's procedure call (see file_acquisition_call.h).
#include "app/customers/file_acquisition_call.h"

#include <cstdlib>
#include <string_view>

#include "app/printing/print_formats.h"
#include "controls/common/dal_literals.h"

namespace tavrel::customers {

namespace {

using brenvox::controls::quoted_text_literal;
using printing::trimmed;

// A number argument: empty when blank, nothing when no number.
std::optional<std::string> call_number_argument(std::string_view text) {
  // A blank and a text that is no number must stay apart: the empty string leaves the argument's
  // place empty between its commas, while nullopt makes acquisition_call give up the whole call.
  if (trimmed(text).empty()) return std::string();
  return brenvox::controls::dal_number_literal(text);
}

// An event code goes in only when it is above 0.
std::optional<std::string> event_argument(std::string_view text) {
  std::optional<std::string> number = call_number_argument(text);
  // Zero and negative codes become an empty argument, not a refusal: "0" leaves the place blank,
  // while "abc" is still nullopt and stops the call.
  if (number && !number->empty() && std::strtod(number->c_str(), nullptr) <= 0) return std::string();
  return number;
}

// The terminal file: the folder, one separator, "Giro", the round, ".txt".
std::string terminal_file_path(const AcquisitionInputs& in) {
  std::string path = trimmed(in.folder);
  // A slash of either kind at the end already counts as the separator, so folder "C:\Dati" or
  // "C:\Dati\" with round "3" gives "C:\Dati\Giro3.txt" both times. A blank folder gives
  // "\Giro3.txt".
  if (path.empty() || (path.back() != '\\' && path.back() != '/')) path += '\\';
  return path + "Giro" + trimmed(in.round) + ".txt";
}

// The four dates run together in array order with nothing between them, because TermOut takes them
// as one text; Inslet gets them as four arguments.
std::string joined_range(const AcquisitionInputs& in) { return in.range[0] + in.range[1] + in.range[2] + in.range[3]; }

}  // namespace

std::optional<std::string> acquisition_call(AcquisitionMode mode, const AcquisitionInputs& in) {
  const std::string kind = std::to_string(in.file_kind);
  switch (mode) {
    case AcquisitionMode::readings: {
      std::string call = "Inslet(" + quoted_text_literal(in.path);
      for (const std::string& date : in.range) call += "," + quoted_text_literal(date);
      return call + "," + kind + "," + quoted_text_literal(trimmed(in.reading_flag)) + ");";
    }
    case AcquisitionMode::terminal_file: {
      const std::optional<std::string> round = call_number_argument(in.round);
      if (!round) return std::nullopt;
      return "TermOut(" + quoted_text_literal(terminal_file_path(in)) + "," + quoted_text_literal(in.today) + ",,," +
             *round + ",," + quoted_text_literal(joined_range(in)) + ");";
    }
    case AcquisitionMode::payments: {
      const std::optional<std::string> reason = call_number_argument(in.reason);
      if (!reason) return std::nullopt;
      // The trimmed length alone decides: eight characters go in as a quoted literal, any other
      // length leaves the argument empty, without quotes.
      const bool dated = trimmed(in.registration_date).size() == 8;
      std::string call = "Incassi(" + quoted_text_literal(in.path) + "," + quoted_text_literal(in.municipality) + "," +
                         kind + "," + *reason + "," + (dated ? quoted_text_literal(trimmed(in.registration_date)) : "");
      // Arguments count by position, so an event left blank still adds its comma and the later
      // events keep their places.
      for (const std::string& event : in.events) {
        const std::optional<std::string> code = event_argument(event);
        if (!code) return std::nullopt;
        call += "," + *code;
      }
      return call + ");";
    }
  }
  return std::nullopt;
}

}  // namespace tavrel::customers
