// The real engine library for the benchmarks that set a program beside
// the very DAL it sends: it keeps, while recording, the programs it runs
// (the texts sent since the previous run), so that they can be sent again
// through the client API alone. Made before the program that uses it.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "controls/querycontrol/client_api.h"

namespace bench {

class RecordingEngineApi : public brenvox::corvinde::EngineClientApi {
 public:
  std::int16_t send(std::int32_t handle, std::string_view text) override {
    if (recording) pending_ += text;
    return EngineClientApi::send(handle, text);
  }
  std::int16_t exec(std::int32_t handle) override {
    if (recording) programs.push_back(std::exchange(pending_, {}));
    return EngineClientApi::exec(handle);
  }

  bool recording = false;
  std::vector<std::string> programs;

 private:
  std::string pending_;
};

}  // namespace bench
