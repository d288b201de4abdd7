/* The length-prefixed form of the client API: texts are a length byte
 * (0 to 255) followed by the characters, value types are four-character
 * codes ('vcha', 'deci', ...). Every function answers one of the result
 * codes below. Input strings are only read. */
#ifndef BRENVOX_XDB_H
#define BRENVOX_XDB_H

#include <stdint.h>

#include "api.h"

#ifdef __cplusplus
extern "C" {
#endif

enum {
  XDB_OK = 0,              /* success; for state and item calls: ended without error */
  XDB_NULL_ITEM = -800,    /* a NULL item is waiting or was delivered */
  XDB_ITEM = -801,         /* an item with a value is waiting or was delivered */
  XDB_ERROR = -802,        /* details through xDBGetErr */
  XDB_WRONG_TYPE = -803,   /* the item has another type than requested */
  XDB_NO_ITEM = -804,      /* no item yet */
  XDB_RUNNING = -805,      /* the program is still running */
  XDB_NO_SESSION = -806,   /* no session under that number */
  XDB_BEYOND_SESSIONS = -807 /* beyond every session ever made */
};

/* Four-character type codes, most significant byte first. */
#define XDB_TYPE_CODE(a, b, c, d) \
  (((uint32_t)(uint8_t)(a) << 24) | ((uint32_t)(uint8_t)(b) << 16) | \
   ((uint32_t)(uint8_t)(c) << 8) | (uint32_t)(uint8_t)(d))

BRENVOX_API int16_t xInitDBPack(void);
BRENVOX_API int16_t xDBInit(int32_t* handle, int32_t unused, const unsigned char* host,
                const unsigned char* user, const unsigned char* password,
                const unsigned char* connect);
BRENVOX_API int16_t xDBEnd(int32_t handle);
/* The four texts receive at most 64 bytes each; they and the state are
 * written only on success. */
BRENVOX_API int16_t xDBGetConnInfo(int32_t handle, int16_t session_number, int32_t* handle_word,
                       uint32_t* version, int32_t unused, unsigned char* host,
                       unsigned char* user, unsigned char* third, unsigned char* fourth,
                       uint32_t* start_tick, int16_t* state);
BRENVOX_API int16_t xDBGetSessionNum(int32_t handle, int16_t* number);
BRENVOX_API int16_t xDBSend(int32_t handle, const char* text, int16_t length);
BRENVOX_API int16_t xDBSendItem(int32_t handle, uint32_t type_code, int16_t length, int16_t scale,
                    uint32_t flags, const void* data);
BRENVOX_API int16_t xDBExec(int32_t handle);
BRENVOX_API int16_t xDBState(int32_t handle);
/* text1 and text2 receive at most 64 bytes each, the message at most 256. */
BRENVOX_API int16_t xDBGetErr(int32_t handle, int32_t* code, int32_t* second_code, unsigned char* text1,
                  unsigned char* text2, unsigned char* message);
BRENVOX_API int16_t xDBBreak(int32_t handle, uint8_t mode);
BRENVOX_API int16_t xDBGetItem(int32_t handle, int16_t wait, uint32_t* type_code, int16_t* length,
                   int16_t* scale, int16_t* flags, void* buffer);
BRENVOX_API int16_t xDBUnGetItem(int32_t handle);
BRENVOX_API void xDBIdle(void);

#ifdef __cplusplus
}
#endif

#endif
