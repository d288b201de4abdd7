// The process-wide busy flag that every exported call holds while it is
// inside the library (the CL*, xDB* and CL1_Lib families share it).
#pragma once

namespace brenvox {

enum class BusyEntry { kTaken, kReentered };

// Waits (yielding) while another thread holds the flag, then takes it.
// kReentered: the calling thread holds it already (a call from inside a
// message callback), which cannot wait for itself.
BusyEntry api_busy_enter();
// Takes the flag only when it is clear.
bool api_busy_try_enter();
void api_busy_leave();

}  // namespace brenvox
