// The exported XCL* functions: each enters the library as every exported
// call does (exported_call.h) and runs its worker. XCLConvert alone may
// run inside XCLFetchRow, from a caller's conversion routine.
#include "engine/api/cl/exported_call.h"
#include "engine/api/xcl/xcl_calls.h"
#include "engine/include/brenvox/xcl.h"

using namespace brenvox;

extern "C" {

// Gives each cursor API call its exported C entry point. The arguments are captured in a lambda
// that calls the worker, and the guard receives it with the session handle. Apart from XCLConvert
// the calls go through guarded; the two that return void drop the result.
int16_t XCLGetCursorID(CLHandle handle, const char* name, XclCursorId* id, int32_t time_limit) {
  return guarded(handle, [&] { return xcl_get_cursor_id(handle, name, id, time_limit); });
}
int16_t XCLSetCursorID(CLHandle handle, XclCursorId id, int32_t action) {
  return guarded(handle, [&] { return xcl_set_cursor_id(handle, id, action); });
}
int16_t XCLColumnInfo(CLHandle handle, XclCursorId id, int32_t column, XclColumnType* type,
                      XclColumnDescription* description) {
  return guarded(handle, [&] { return xcl_column_info(handle, id, column, type, description); });
}
// Fetches write through these addresses long after this call returns, so the buffers must live
// until they are unbound or the cursor is freed. With a buffer_stride of 12 the third row of a
// fetch lands 24 bytes in; XCL_POINTER_ARRAY instead reads each row's address from an array of
// pointers.
int16_t XCLBindColumn(CLHandle handle, XclCursorId id, int32_t column, const XclTypeDescriptor* descriptor,
                      void* buffer, int32_t buffer_stride, void* indicator, int32_t indicator_width,
                      int32_t indicator_stride) {
  return guarded(handle, [&] {
    return xcl_bind_column(handle, id, column, descriptor, buffer, buffer_stride, indicator, indicator_width,
                           indicator_stride);
  });
}
// Conversion routines bound to columns run inside this call, while its guard is still held.
int16_t XCLFetchRow(CLHandle handle, XclCursorId id, int32_t* rows, int32_t position, int32_t* status,
                    int32_t time_limit) {
  return guarded(handle, [&] { return xcl_fetch_row(handle, id, rows, position, status, time_limit); });
}
int16_t XCLCursorInfo(CLHandle handle, XclCursorId id, XclCursorDescription* description) {
  return guarded(handle, [&] { return xcl_cursor_info(handle, id, description); });
}
int16_t XCLGetCursorPosition(CLHandle handle, XclCursorId id, int32_t* row) {
  return guarded(handle, [&] { return xcl_get_cursor_position(handle, id, row); });
}
int16_t XCLSetCursorPosition(CLHandle handle, XclCursorId id, int32_t row) {
  return guarded(handle, [&] { return xcl_set_cursor_position(handle, id, row); });
}
int16_t XCLConvert(CLHandle handle, const void* source, const XclTypeDescriptor* source_type, void* target,
                   const XclTypeDescriptor* target_type, uint32_t* length) {
  // The nested path is xcl_fetch_row, deliver_column, the caller's routine, then this call; the
  // plain guard is meant for calls that do not nest.
  return guarded_callback(handle,
                          [&] { return xcl_convert(handle, source, source_type, target, target_type, length); });
}
int16_t XCLSetConvert(CLHandle handle, int32_t action, int32_t source_type, int32_t target_type,
                      XclConversionRoutine* routine) {
  return guarded(handle, [&] { return xcl_set_convert(handle, action, source_type, target_type, routine); });
}
int16_t XCLStartLogging(CLHandle handle, const char* file) {
  return guarded(handle, [&] { return xcl_start_logging(handle, file); });
}
// Nothing is returned, so an unknown handle shows only in the recorded error.
void XCLLogStr(CLHandle handle, const char* text, int32_t new_line) {
  guarded(handle, [&] { return xcl_log_str(handle, text, new_line); });
}
void XCLStopLogging(CLHandle handle) {
  guarded(handle, [&] { return xcl_stop_logging(handle); });
}
int16_t XCLSetMessageCallback(CLHandle handle, void (*callback)(void*), void* user_data) {
  return guarded(handle, [&] { return xcl_set_message_callback(handle, callback, user_data); });
}

}  // extern "C"
