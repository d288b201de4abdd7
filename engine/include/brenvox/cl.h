/* The client API of the DAL engine library brenvox.
 *
 * A caller opens a session (CLInit), sends DAL text and typed values (CLSend,
 * CLSendItem), starts the program (CLExec), gives it time and reads what it
 * prints item by item (CLState, CLGetItem), and reads errors (CLGetErr).
 * DAL code runs only inside these calls, on the caller's thread.
 *
 * Results are signed 16-bit codes unless stated otherwise; texts are 8-bit
 * (Windows-1252) and zero-terminated.
 *
 * Text buffers:
 *   - CLGetErr: text1 and text2 receive at most 64 bytes each (terminator
 *     included); message receives at most 256 bytes. Null pointers are
 *     allowed and skipped.
 *   - CLConInfo: host, user, text3 and text4 receive at most 64 bytes each.
 *   - CLGetItem: *length holds the buffer size on entry. With the default
 *     text options (control parameter 5 = 5) a text item is copied up to
 *     that size and its zero terminator is written AFTER those bytes, so the
 *     buffer must have one byte more than *length says.
 */
#ifndef BRENVOX_CL_H
#define BRENVOX_CL_H

#include <stdint.h>

#include "api.h"

#ifdef __cplusplus
extern "C" {
#endif

/* High half: session slot + 1; low half: whatever the caller had there. */
typedef int32_t CLHandle;

/* Item types are the DAL type numbers 1..27; CLGetItem also takes these. */
#define CL_TYPE_DESCRIBE 0
#define CL_TYPE_ANY 64
#define CL_TYPE_SKIP 65535

/* Flags of CLSendItem. */
#define CL_SEND_NULL 4
#define CL_SEND_CONTINUES 8

/* Flags returned by CLGetItem. */
#define CL_ITEM_LAST 1
#define CL_ITEM_MARKED 2
#define CL_ITEM_NULL 4
#define CL_ITEM_MORE 8

/* Answers of CLState and CLGetItem. */
#define CL_RUNNING (-6)
#define CL_NO_ITEM (-5)
#define CL_OTHER_TYPE (-3)
#define CL_ENDED (-2)
#define CL_ERROR (-1)

BRENVOX_API int16_t CLInit(CLHandle* handle, const char* host, const char* user,
                           const char* password, const char* connect);
BRENVOX_API int16_t CLEnd(CLHandle handle);
/* length: only the low 16 bits count, as a signed number; negative = up to
 * the zero byte. */
BRENVOX_API int16_t CLSend(CLHandle handle, const char* text, int32_t length);
BRENVOX_API int16_t CLSendItem(CLHandle handle, uint16_t type, uint16_t length, int16_t scale,
                               uint32_t flags, const void* data);
BRENVOX_API int16_t CLExec(CLHandle handle);
BRENVOX_API int16_t CLState(CLHandle handle);
/* wait: hundredths of a second (-1 until output or the end). type and
 * length are in/out; see the buffer note above. */
BRENVOX_API int16_t CLGetItem(CLHandle handle, int16_t wait, uint16_t* type, uint16_t* length,
                              uint16_t* scale, uint16_t* flags, void* buffer);
BRENVOX_API int16_t CLUnGetItem(CLHandle handle);
BRENVOX_API int16_t CLGetErr(CLHandle handle, int32_t* code, int32_t* code2, char* text1,
                             char* text2, char* message);
/* mode 0 resets the running program; any other mode ends the session. */
BRENVOX_API int16_t CLBreak(CLHandle handle, int16_t mode);
BRENVOX_API int16_t CLConInfo(CLHandle handle, int16_t session, int32_t* handle_word,
                              uint16_t* version, char* host, char* user, char* text3,
                              char* text4, uint32_t* start_tick, int32_t* state);
BRENVOX_API int16_t CLIdle(void);

#ifdef __cplusplus
}
#endif

#endif
