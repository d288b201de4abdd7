// Nothing thrown inside the library crosses its exported edge: the host
// program lives on, and the call that met the failure answers -1 with the
// error recorded for CLGetErr.
#pragma once

#include <cstdint>
#include <new>
#include <stdexcept>

#include "engine/base/error_codes.h"

namespace brenvox {

// Records code for the session the handle names (else for the process) and
// ends a program that the failure interrupted; answers -1.
std::int16_t cl_call_failed(std::int32_t handle, ErrorCode code) noexcept;

// Runs one exported call's work; an allocation failure becomes -10112 "Out
// of memory" for that call, anything else thrown the internal error.
template <typename Work>
std::int16_t without_exceptions(std::int32_t handle, Work work) noexcept {
  try {
    return work();
  } catch (const std::bad_alloc&) {
    return cl_call_failed(handle, err::kOutOfMemory);
  } catch (const std::length_error&) {
    return cl_call_failed(handle, err::kOutOfMemory);
  } catch (...) {
    return cl_call_failed(handle, err::kInternalError);
  }
}

}  // namespace brenvox
