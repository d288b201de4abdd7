// The procedure call of the file acquisition: Incassi for a payments file,
// Inslet for a readings file, TermOut for a reading terminals' file, built
// from what the form collected. Texts go in as quoted literals and numbers
// are checked to be numbers, so that no typed text changes the call.
#pragma once

#include <array>
#include <optional>
#include <string>

namespace tavrel::customers {

// The job of an acquisition form, as the menu's RequestCode gives it.
enum class AcquisitionMode { payments = 0, readings = 1, terminal_file = 2 };

// The form's texts, as typed (the Input of each field).
struct AcquisitionInputs {
  std::string path;                // the chosen input file
  int file_kind = 0;               // position of the ticked file kind
  std::array<std::string, 4> range;  // reading dates first, last; consumption period start, end
  std::string municipality;        // the company's municipality code as shown
  std::string reason;              // the accounting reason of the payments
  std::string registration_date;
  // Events to insert (payment before suspension, notice resolved) and to
  // delete (awaiting notification, a further one).
  std::array<std::string, 4> events;
  std::string reading_flag;
  std::string folder;  // where the terminal file goes
  std::string round;   // the reading round
  std::string today;   // DDMMYYYY
};

// The whole call ("Incassi(...);"), or nothing when a number argument holds
// something other than a number. A blank number is an empty argument.
std::optional<std::string> acquisition_call(AcquisitionMode mode, const AcquisitionInputs& inputs);

}  // namespace tavrel::customers
