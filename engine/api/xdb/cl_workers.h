// What the xDB family and CL1_Lib need of the client API: the workers of
// the CL exports and the busy flag.
#pragma once

#include <cstdint>

namespace brenvox {

std::int16_t cl_init(std::uint32_t* handle, const char* host, const char* user,
                     const char* password, const char* connect);
std::int16_t cl_end(std::uint32_t handle);
std::int16_t cl_con_info(std::uint32_t handle, std::int16_t session_number,
                         std::uint32_t* handle_word, std::uint32_t* version, char* host,
                         char* user, char* third, char* fourth, std::uint32_t* start_tick,
                         std::int32_t* state);
std::int16_t cl_send(std::uint32_t handle, const char* text, std::int16_t length);
std::int16_t cl_send_item(std::uint32_t handle, std::uint16_t type, std::uint16_t length,
                          std::int16_t scale, std::uint32_t flags, const void* data);
std::int16_t cl_exec(std::uint32_t handle);
std::int16_t cl_state(std::uint32_t handle);
std::int16_t cl_get_err(std::uint32_t handle, std::int32_t* code, std::int32_t* second_code,
                        char* text1, char* text2, char* message);
std::int16_t cl_break(std::uint32_t handle, std::int16_t mode);
std::int16_t cl_get_item(std::uint32_t handle, std::int16_t wait, std::uint16_t* type,
                         std::uint16_t* length, std::uint16_t* scale, std::uint16_t* flags,
                         void* buffer);
std::int16_t cl_unget_item(std::uint32_t handle);
std::int16_t cl_idle();

// The busy flag: enter waits while another thread is inside the library and
// answers false on a re-entry from the thread that holds it; try_enter takes
// the flag only when it is clear.
bool api_enter();
bool api_try_enter();
void api_leave();

// Bit 1 (value 2): CLIdle gives the sessions time.
std::uint32_t library_option_word();

}  // namespace brenvox
