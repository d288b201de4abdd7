// The query control's calls reaching the engine library's exports.
#include <brenvox/cl.h>

#include "controls/querycontrol/client_api.h"

namespace brenvox::corvinde {

// Forwards each call to one engine function and returns its answer unchanged, turning strings into
// C pointers and results into ItemInfo and EngineError. The object keeps no state: the handle that
// init fills in must accompany every later call.
std::int16_t EngineClientApi::init(std::int32_t& handle, const std::string& host, const std::string& user,
                                   const std::string& password, const std::string& connect) {
  return CLInit(&handle, host.c_str(), user.c_str(), password.c_str(), connect.c_str());
}

std::int16_t EngineClientApi::end(std::int32_t handle) { return CLEnd(handle); }

std::int16_t EngineClientApi::send(std::int32_t handle, std::string_view text) {
  // The length travels as a signed 16-bit count.
  if (text.size() > INT16_MAX) return CL_ERROR;
  // A string_view has no guaranteed terminator, so the length goes along.
  return CLSend(handle, text.data(), static_cast<std::int32_t>(text.size()));
}

std::int16_t EngineClientApi::exec(std::int32_t handle) { return CLExec(handle); }

std::int16_t EngineClientApi::state(std::int32_t handle) { return CLState(handle); }

std::int16_t EngineClientApi::get_item(std::int32_t handle, std::int16_t wait, std::uint16_t type, ItemInfo& info,
                                       void* buffer) {
  // Room on the way in, value size on the way out: after a 5-byte text, 32767 has become 5, so
  // callers set it again before each read.
  std::uint16_t length = info.length;
  const std::int16_t answer = CLGetItem(handle, wait, &type, &length, &info.scale, &info.flags, buffer);
  info.type = type;
  info.length = length;
  return answer;
}

std::int16_t EngineClientApi::get_err(std::int32_t handle, EngineError& error) {
  char text1[64], text2[64], message[256];
  std::int32_t code2 = 0;
  const std::int16_t answer = CLGetErr(handle, &error.code, &code2, text1, text2, message);
  // The local buffer is uninitialised until the engine fills it; on failure error.message keeps
  // its old text.
  if (answer == 0) error.message = message;
  return answer;
}

}  // namespace brenvox::corvinde
