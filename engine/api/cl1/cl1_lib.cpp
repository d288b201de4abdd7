// CL1_Lib: the client API through one parameter block.
#include "brenvox/cl1.h"

#include <cstddef>

#include "engine/api/cl/busy_flag.h"
#include "engine/api/cl/cl_calls.h"
#include "engine/api/cl/call_guard.h"
#include "engine/api/cl/engine_attach.h"

using namespace brenvox;

// The 64-bit layout that the header promises.
static_assert(sizeof(void*) != 8 || (offsetof(Cl1ParameterBlock, result) == 8 &&
                                     offsetof(Cl1ParameterBlock, opcode) == 20 &&
                                     offsetof(Cl1ParameterBlock, handle) == 32 &&
                                     offsetof(Cl1ParameterBlock, info1) == 48 &&
                                     offsetof(Cl1ParameterBlock, host) == 56 &&
                                     offsetof(Cl1ParameterBlock, connect) == 80 &&
                                     sizeof(Cl1ParameterBlock) == 88));

namespace {

// The worker of the block's opcode; false for the opcodes that do nothing.
bool run_opcode(Cl1ParameterBlock* b, std::int16_t* result) {
  auto u16 = [](std::int16_t* field) { return reinterpret_cast<std::uint16_t*>(field); };
  switch (b->opcode) {
    case CL1_BREAK: *result = cl_break(b->handle, b->flags); return true;
    case CL1_SEND: *result = cl_send(b->handle, static_cast<const char*>(b->data), b->length); return true;
    case CL1_SEND_ITEM:
      *result = cl_send_item(b->handle, b->type, static_cast<std::uint16_t>(b->length), b->scale,
                             static_cast<std::uint16_t>(b->flags), b->data);
      return true;
    case CL1_END: *result = cl_end(b->handle); return true;
    case CL1_INIT: *result = cl_init(&b->handle, b->host, b->user, b->password, b->connect); return true;
    case CL1_EXEC: *result = cl_exec(b->handle); return true;
    case CL1_GET_ITEM:
      *result = cl_get_item(b->handle, b->wait, &b->type, u16(&b->length), u16(&b->scale),
                            u16(&b->flags), b->data);
      return true;
    case CL1_CON_INFO: {
      // Always the handle's own session, so never the callback branch.
      std::int32_t handle_word = b->handle;
      std::uint16_t version = 0;
      *result = cl_con_info(b->handle, 0, &handle_word, &version, b->host, b->user, b->password,
                            b->connect, &b->info1.start_tick, &b->info2.state);
      b->version = version;
      return true;
    }
    case CL1_UNGET_ITEM: *result = cl_unget_item(b->handle); return true;
    case CL1_GET_ERR:
      *result = cl_get_err(b->handle, &b->info1.code, &b->info2.second_code, b->host, b->user,
                           b->password);
      return true;
    case CL1_STATE: *result = cl_state(b->handle); return true;
    default: return false;
  }
}

}  // namespace

extern "C" int16_t CL1_Lib(Cl1ParameterBlock* block) {
  if (block == nullptr) return 0;
  if (api_busy_enter() == BusyEntry::kReentered) {
    block->result = -1;  // a call from inside a callback cannot wait for itself
    return 0;
  }
  bool answered = true;
  const std::int16_t result = without_exceptions(block->handle, [&]() -> std::int16_t {
    // An error report needs no engine: it tells why an attach failed.
    std::int16_t r = block->opcode == CL1_GET_ERR ? 0 : engine_attach_lazily();
    if (r == 0) answered = run_opcode(block, &r);
    return r;
  });
  if (answered) block->result = result;
  api_busy_leave();
  return 0;
}
