/* The whole client API through one function: the caller fills a parameter
 * block with an opcode and the arguments of one CL call, and CL1_Lib writes
 * the results back into it.
 *
 * The block keeps the fields and the order of the 32-bit layout. On 64-bit
 * builds its pointers are 8-byte fields on 8-byte offsets, so the offsets
 * differ from the 32-bit ones; callers fill it by field name, never by
 * offset. */
#ifndef BRENVOX_CL1_H
#define BRENVOX_CL1_H

#include <stdint.h>

#include "api.h"

#ifdef __cplusplus
extern "C" {
#endif

enum {
  CL1_BREAK = 1,
  CL1_SEND = 5,
  CL1_SEND_ITEM = 6,
  CL1_END = 10,
  CL1_INIT = 11,
  CL1_EXEC = 12,
  CL1_GET_ITEM = 14,
  CL1_CON_INFO = 19,
  CL1_UNGET_ITEM = 20,
  CL1_GET_ERR = 21,
  CL1_STATE = 22
};

typedef struct Cl1ParameterBlock {
  void* data;          /* text of CLSend, value of CLSendItem, buffer of CLGetItem */
  int16_t result;      /* of the call; left alone by opcodes that do nothing */
  int16_t reserved1;
  uint16_t type;       /* CLSendItem in; CLGetItem in/out */
  int16_t length;      /* CLSend, CLSendItem in; CLGetItem in/out */
  int16_t scale;       /* CLSendItem in; CLGetItem out */
  int16_t flags;       /* CLSendItem in; CLGetItem out; mode of CLBreak */
  int16_t opcode;
  int16_t wait;        /* of CLGetItem */
  uint32_t version;    /* out of CLConInfo */
  uint32_t reserved2;
  int32_t handle;      /* out of CLInit (its low half kept), in for the others */
  uint32_t reserved3[3];
  union {
    uint32_t start_tick; /* out of CLConInfo */
    int32_t code;        /* out of CLGetErr */
  } info1;
  union {
    int32_t state;       /* out of CLConInfo */
    int32_t second_code; /* out of CLGetErr */
  } info2;
  char* host;          /* in of CLInit; out of CLConInfo; argument text 1 out of CLGetErr */
  char* user;          /* in of CLInit; out of CLConInfo; argument text 2 out of CLGetErr */
  char* password;      /* in of CLInit; third text out of CLConInfo; message out (256 bytes) of CLGetErr */
  char* connect;       /* in of CLInit; fourth text out of CLConInfo */
} Cl1ParameterBlock;


/* Runs the operation of the block's opcode; always returns 0. */
BRENVOX_API int16_t CL1_Lib(Cl1ParameterBlock* block);

#ifdef __cplusplus
}
#endif

#endif
