// How an exported call of any API family enters the library: it takes the
// busy flag, attaches the engine on the first call, runs its worker with
// nothing thrown getting past, and clears the flag.
#pragma once

#include <cstdint>

#include "engine/api/cl/busy_flag.h"
#include "engine/api/cl/call_guard.h"
#include "engine/api/cl/cl_calls.h"
#include "engine/api/cl/engine_attach.h"
#include "engine/session/session.h"

namespace brenvox {

// The calls that may run inside a callback pass when they name the session
// the library is working for.
inline bool callback_may_pass(std::int32_t handle) {
  SessionRecord* s = current_session();
  return s && handle_slot(handle) == s->slot;
}

// An error report needs no engine: when the attach failed it tells the
// caller why, without trying (and waiting) again.
enum class WhenDetached { refuse, report };

template <typename Worker>
std::int16_t attached(std::int32_t handle, Worker worker, WhenDetached detached) {
  return without_exceptions(handle, [&]() -> std::int16_t {
    if (detached == WhenDetached::refuse) {
      if (const std::int16_t r = engine_attach_lazily()) return r;
    }
    return worker();
  });
}

template <typename Worker>
std::int16_t guarded(std::int32_t handle, Worker worker) {
  if (api_busy_enter() == BusyEntry::kReentered) return -1;
  const std::int16_t r = attached(handle, worker, WhenDetached::refuse);
  api_busy_leave();
  return r;
}

template <typename Worker>
std::int16_t guarded_callback(std::int32_t handle, Worker worker, WhenDetached detached = WhenDetached::refuse) {
  if (api_busy_enter() == BusyEntry::kReentered)
    return callback_may_pass(handle) ? without_exceptions(handle, worker) : -1;
  const std::int16_t r = attached(handle, worker, detached);
  api_busy_leave();
  return r;
}

}  // namespace brenvox
