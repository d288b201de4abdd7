// The engine's client API as the query control calls it: one interface with
// the real library behind it (EngineClientApi) and a recording double for the
// tests of the texts the control sends. Answers and item types are the
// engine's (<brenvox/cl.h>); texts are Windows-1252.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace brenvox::corvinde {

// What CLGetItem reports of the next output item.
struct ItemInfo {
  std::uint16_t type = 0;    // the DAL type number
  std::uint16_t length = 0;  // bytes of the value
  std::uint16_t scale = 0;   // decimal places of DECIMAL and MONEY
  std::uint16_t flags = 0;
};

// The session's error as CLGetErr reads it.
struct EngineError {
  std::int32_t code = 0;
  std::string message;
};

class ClientApi {
 public:
  virtual ~ClientApi() = default;
  virtual std::int16_t init(std::int32_t& handle, const std::string& host, const std::string& user,
                            const std::string& password, const std::string& connect) = 0;
  virtual std::int16_t end(std::int32_t handle) = 0;
  virtual std::int16_t send(std::int32_t handle, std::string_view text) = 0;
  virtual std::int16_t exec(std::int32_t handle) = 0;
  virtual std::int16_t state(std::int32_t handle) = 0;
  // Without a buffer: describes the next item (type 0 in) or, with the skip
  // type, takes it unread. With a buffer of info.length bytes (one more is
  // written for a text's terminator): copies the item of that type and
  // takes it. wait: hundredths of a second.
  virtual std::int16_t get_item(std::int32_t handle, std::int16_t wait, std::uint16_t type, ItemInfo& info,
                                void* buffer) = 0;
  virtual std::int16_t get_err(std::int32_t handle, EngineError& error) = 0;
};

// The exported client API of the engine library.
class EngineClientApi : public ClientApi {
 public:
  std::int16_t init(std::int32_t& handle, const std::string& host, const std::string& user,
                    const std::string& password, const std::string& connect) override;
  std::int16_t end(std::int32_t handle) override;
  std::int16_t send(std::int32_t handle, std::string_view text) override;
  std::int16_t exec(std::int32_t handle) override;
  std::int16_t state(std::int32_t handle) override;
  std::int16_t get_item(std::int32_t handle, std::int16_t wait, std::uint16_t type, ItemInfo& info,
                        void* buffer) override;
  std::int16_t get_err(std::int32_t handle, EngineError& error) override;
};

}  // namespace brenvox::corvinde
