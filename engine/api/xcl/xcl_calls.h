// The workers behind the exported XCL* calls; they run under the busy
// flag (xcl_exports.cpp) and follow brenvox/xcl.h.
#pragma once

#include "engine/include/brenvox/xcl.h"

#include <cstdint>

namespace brenvox {

// Declares the workers in the order a caller tends to need them: an id is taken for a cursor, its
// columns are described and bound, and rows are fetched into the bound buffers. A failure is
// answered as -1 with its code recorded on the session, or in the engine's fallback record when
// the handle names no session.
std::int16_t xcl_get_cursor_id(std::int32_t handle, const char* name, XclCursorId* id, std::int32_t time_limit);
std::int16_t xcl_set_cursor_id(std::int32_t handle, XclCursorId id, std::int32_t action);
std::int16_t xcl_column_info(std::int32_t handle, XclCursorId id, std::int32_t column, XclColumnType* type,
                             XclColumnDescription* description);
std::int16_t xcl_bind_column(std::int32_t handle, XclCursorId id, std::int32_t column,
                             const XclTypeDescriptor* descriptor, void* buffer, std::int32_t buffer_stride,
                             void* indicator, std::int32_t indicator_width, std::int32_t indicator_stride);
// rows carries the wanted count in and the delivered count out; null asks for one row. With 4 rows
// left, asking for 10 delivers 4 and answers 0, and the next call delivers none and answers
// XCL_END_OF_ROWS. status becomes 1 when a value was truncated.
std::int16_t xcl_fetch_row(std::int32_t handle, XclCursorId id, std::int32_t* rows, std::int32_t position,
                           std::int32_t* status, std::int32_t time_limit);
std::int16_t xcl_cursor_info(std::int32_t handle, XclCursorId id, XclCursorDescription* description);
std::int16_t xcl_get_cursor_position(std::int32_t handle, XclCursorId id, std::int32_t* row);
std::int16_t xcl_set_cursor_position(std::int32_t handle, XclCursorId id, std::int32_t row);
std::int16_t xcl_convert(std::int32_t handle, const void* source, const XclTypeDescriptor* source_type,
                         void* target, const XclTypeDescriptor* target_type, std::uint32_t* length);
std::int16_t xcl_set_convert(std::int32_t handle, std::int32_t action, std::int32_t source_type,
                             std::int32_t target_type, XclConversionRoutine* routine);
std::int16_t xcl_start_logging(std::int32_t handle, const char* file);
std::int16_t xcl_log_str(std::int32_t handle, const char* text, std::int32_t new_line);
std::int16_t xcl_stop_logging(std::int32_t handle);
std::int16_t xcl_set_message_callback(std::int32_t handle, void (*callback)(void*), void* user_data);

}  // namespace brenvox
