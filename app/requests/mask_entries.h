// What the request mask's run reads of the mask and of the program around
// it, taken at the moment of the run, so that the statements it sends are
// pure functions of these values.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "controls/common/form_value.h"

namespace tavrel::requests {

// The mask's input fields Fendrix1(0) to Fendrix1(33).
inline constexpr int kFieldCount = 34;

struct FieldEntry {
  std::string input;     // Input: a date as eight digits DDMMYYYY
  std::string text;      // the displayed text
  brenvox::controls::FormValue valore;
  std::string ricerca;   // the condition the field built from its Picture
  std::string valdecod;  // the description its lookup found
};

struct MaskEntries {
  std::array<FieldEntry, kFieldCount> fields;
  // The lists' current entries (-1 none) and ticks.
  int list1_index = -1;
  int list2_index = -1;
  std::vector<bool> list1_ticked;
  std::vector<bool> list2_ticked;
  bool check1 = false;

  const std::string& input(int field) const { return fields.at(std::size_t(field)).input; }
  bool list1_entry_ticked(int item) const { return item < int(list1_ticked.size()) && list1_ticked[std::size_t(item)]; }
  bool list2_entry_ticked(int item) const { return item < int(list2_ticked.size()) && list2_ticked[std::size_t(item)]; }
};

// Who runs the job and when.
struct RunContext {
  int request_code = 0;
  std::int16_t operator_code = 0;
  std::string user;   // the session's user name
  std::string email;  // the operator's e-mail address, may be empty
  std::string today;  // eight digits DDMMYYYY
};

}  // namespace tavrel::requests
