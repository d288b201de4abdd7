// A recording stand-in for the client API's workers: each call is written
// to a log as "name(arguments)" and answers the preset result; the output
// arguments are filled from the preset fields.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace brenvox::testing {

struct FakeClient {
  std::int16_t result = 0;
  std::vector<std::string> calls;
  // Outputs.
  std::uint16_t item_type = 0;  // written when the worker's type pointer is given
  bool touch_type = true;
  std::string texts[4];
  std::int32_t code = 0, second_code = 0, state = 0;
  // The busy flag.
  bool busy = false;
  bool reentry = false;  // api_enter answers false

  std::string last() const { return calls.empty() ? "" : calls.back(); }
};

extern FakeClient fake;

}  // namespace brenvox::testing
