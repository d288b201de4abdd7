// The workers behind the exported CL* calls (also called by the other API
// families). They run under the busy flag.
#pragma once

#include <cstdint>

namespace brenvox {

std::int16_t cl_init(std::int32_t* handle, const char* host, const char* user, const char* password,
                     const char* connect);
std::int16_t cl_end(std::int32_t handle);
std::int16_t cl_send(std::int32_t handle, const char* text, std::int32_t length);
std::int16_t cl_send_item(std::int32_t handle, std::uint16_t type, std::uint16_t length, std::int16_t scale,
                          std::uint32_t flags, const void* data);
std::int16_t cl_exec(std::int32_t handle);
std::int16_t cl_state(std::int32_t handle);
std::int16_t cl_get_item(std::int32_t handle, std::int16_t wait, std::uint16_t* type, std::uint16_t* length,
                         std::uint16_t* scale, std::uint16_t* flags, void* buffer);
std::int16_t cl_unget_item(std::int32_t handle);
std::int16_t cl_get_err(std::int32_t handle, std::int32_t* code, std::int32_t* code2, char* text1, char* text2,
                        char* message);
std::int16_t cl_break(std::int32_t handle, std::int16_t mode);
std::int16_t cl_con_info(std::int32_t handle, std::int16_t session, std::int32_t* handle_word,
                         std::uint16_t* version, char* host, char* user, char* text3, char* text4,
                         std::uint32_t* start_tick, std::int32_t* state);
std::int16_t cl_idle();

// The slot a handle names, -1 when it names no session.
std::int32_t handle_slot(std::int32_t handle);

}  // namespace brenvox
