/* The cursor API of the DAL engine library brenvox: a second door into a
 * session opened with CLInit. After a program has opened a cursor, the
 * caller takes an API cursor id for it, reads its cursor and column
 * descriptions, binds its own buffers to columns with a wanted type and
 * fetches rows straight into them; the engine converts, pads and writes
 * length indicators. The same family converts single values, lets the
 * caller register conversion routines of its own, and runs the session's
 * API log and message callback.
 *
 * Results are signed 16-bit: 0 success, -1 failure (the codes through
 * CLGetErr); XCLGetCursorID and XCLFetchRow also answer what CLGetItem
 * answers while the program has not ended (0 or 1 an output item waits,
 * -5 not finished in time), and XCLFetchRow -2 at the end of the rows.
 *
 * Widths on 64-bit systems: every argument keeps the width written here.
 * A binding whose stride is XCL_POINTER_ARRAY takes an array of pointers,
 * one per row, and advances by the size of a pointer (8 bytes on 64-bit
 * systems), both for the values and for the indicators.
 *
 * User conversion routines answer 0 for success, XCL_TRUNCATED for a value
 * cut short (a warning: the fetch sets its status to 1), and any other
 * number for failure; the failure is reported as that number with the
 * second code XCL_ERR_USER_CONVERSION (-12122). The same routine serves
 * XCLFetchRow and XCLConvert. */
#ifndef BRENVOX_XCL_H
#define BRENVOX_XCL_H

#include <stdint.h>

#include "api.h"
#include "cl.h"

#ifdef __cplusplus
extern "C" {
#endif

/* Check number in the high 16 bits, slot in the low 16 bits. */
typedef uint32_t XclCursorId;

/* A type as the caller names it: a DAL type number (1..27) or, for a
 * registered user routine, a code of the caller's own. For VARCHAR and
 * VARBINARY the length counts the 2-byte length prefix, for OBJNAME and
 * the zero-terminated string type (26) the terminating zero. */
typedef struct XclTypeDescriptor {
  uint32_t length;
  int16_t type;
  int16_t scale;
  uint8_t user[8]; /* not read by the engine; handed on to user routines */
} XclTypeDescriptor;

#pragma pack(push, 1)
/* Written by XCLColumnInfo: 10 bytes. */
typedef struct XclColumnType {
  uint32_t length;         /* storage length without prefix or terminator */
  uint16_t type;           /* DAL type number */
  uint16_t scale;
  uint16_t logical_length; /* characters, bytes or digits */
} XclColumnType;

/* Written by XCLColumnInfo; the engine writes the name (up to its zero),
 * the display width, the three 0xFF bytes and the first byte of each of
 * the three empty texts, and nothing else. */
typedef struct XclColumnDescription {
  char name[36];
  uint16_t display_width;
  uint8_t reserved[3];
  char text1[32];
  char text2[32];
  char text3[32];
} XclColumnDescription;
#pragma pack(pop)

/* Written by XCLCursorInfo. */
typedef struct XclCursorDescription {
  char name[32];   /* the cursor variable's name; "?" for a printed cursor */
  int32_t rows;    /* rows received so far or in total, -1 while unknown */
  int32_t columns; /* visible columns */
  uint8_t mode;    /* XCL_MODE_SCROLLING or XCL_MODE_FORWARD_ONLY */
} XclCursorDescription;

#define XCL_MODE_FORWARD_ONLY 1
#define XCL_MODE_SCROLLING 2

/* Stride that makes a binding an array of row pointers. */
#define XCL_POINTER_ARRAY (-1)

/* Fetch positions. */
#define XCL_NEXT (-1)
#define XCL_FIRST 0

/* Time limits (hundredths of a second; values above 32767 mean no limit). */
#define XCL_NO_LIMIT (-1)
#define XCL_NO_WAIT (-2)

/* XCLSetCursorID actions. */
#define XCL_FREE_CURSOR 0
#define XCL_UNBIND_BUFFERS 1

/* XCLSetConvert actions. */
#define XCL_CONVERT_REGISTER 1
#define XCL_CONVERT_GET 2
#define XCL_CONVERT_REMOVE 3

/* Answers and codes. */
#define XCL_END_OF_ROWS (-2)
#define XCL_TRUNCATED 12106
#define XCL_ERR_USER_CONVERSION (-12122)
#define XCL_ERR_INVALID_CURSOR (-12480)

/* A caller's conversion routine; source is null for a NULL value. length
 * holds the target capacity on entry and the bytes produced on return. */
typedef uint16_t (*XclConversionRoutine)(CLHandle handle, const void* source,
                                         const XclTypeDescriptor* source_type, void* target,
                                         const XclTypeDescriptor* target_type, uint32_t* length);

/* name: the cursor variable, or null for the current cursor. */
BRENVOX_API int16_t XCLGetCursorID(CLHandle handle, const char* name, XclCursorId* id,
                                   int32_t time_limit);
BRENVOX_API int16_t XCLSetCursorID(CLHandle handle, XclCursorId id, int32_t action);
/* column counts from 1; either out pointer may be null. */
BRENVOX_API int16_t XCLColumnInfo(CLHandle handle, XclCursorId id, int32_t column, XclColumnType* type,
                                  XclColumnDescription* description);
/* descriptor null: the column's own type, copied raw. indicator_width is 0,
 * 1, 2 or 4 bytes; an indicator holds the length produced, -1 for NULL
 * (0xFF / 0xFFFF in one or two bytes; 254 / 65534 for longer values). */
BRENVOX_API int16_t XCLBindColumn(CLHandle handle, XclCursorId id, int32_t column,
                                  const XclTypeDescriptor* descriptor, void* buffer, int32_t buffer_stride,
                                  void* indicator, int32_t indicator_width, int32_t indicator_stride);
/* rows: wanted on entry, delivered on return. position: XCL_NEXT,
 * XCL_FIRST or a row number from 1 (scrolling cursors). status (may be
 * null) becomes 1 when a value was truncated. */
BRENVOX_API int16_t XCLFetchRow(CLHandle handle, XclCursorId id, int32_t* rows, int32_t position,
                                int32_t* status, int32_t time_limit);
BRENVOX_API int16_t XCLCursorInfo(CLHandle handle, XclCursorId id, XclCursorDescription* description);
BRENVOX_API int16_t XCLGetCursorPosition(CLHandle handle, XclCursorId id, int32_t* row);
BRENVOX_API int16_t XCLSetCursorPosition(CLHandle handle, XclCursorId id, int32_t row);

/* Converts one value the way a fetch would; source null does nothing.
 * length (may be null) receives the bytes produced. */
BRENVOX_API int16_t XCLConvert(CLHandle handle, const void* source, const XclTypeDescriptor* source_type,
                               void* target, const XclTypeDescriptor* target_type, uint32_t* length);
/* Registers, reads or removes the routine of a pair of types. */
BRENVOX_API int16_t XCLSetConvert(CLHandle handle, int32_t action, int32_t source_type, int32_t target_type,
                                  XclConversionRoutine* routine);

/* file null: the session's own log file. */
BRENVOX_API int16_t XCLStartLogging(CLHandle handle, const char* file);
BRENVOX_API void XCLLogStr(CLHandle handle, const char* text, int32_t new_line);
BRENVOX_API void XCLStopLogging(CLHandle handle);
BRENVOX_API int16_t XCLSetMessageCallback(CLHandle handle, void (*callback)(void*), void* user_data);

#ifdef __cplusplus
}
#endif

#endif
