/* Conversion routines of a caller, written in C against the public header
 * only: the cursor API tests register them for pairs of types. */
#include <brenvox/xcl.h>
#include <stdio.h>
#include <string.h>

#include "user_routines.h"

/* An INTEGER as "#<n>", or "none" for NULL. */
uint16_t integer_as_tag(CLHandle handle, const void* source, const XclTypeDescriptor* source_type, void* target,
                        const XclTypeDescriptor* target_type, uint32_t* length) {
  char text[32];
  size_t n;
  (void)handle;
  (void)source_type;
  if (!source) {
    strcpy(text, "none");
  } else {
    int32_t value;
    memcpy(&value, source, sizeof value);
    snprintf(text, sizeof text, "#%d", (int)value);
  }
  n = strlen(text);
  if (n > target_type->length) return XCL_TRUNCATED;
  memcpy(target, text, n);
  *length = (uint32_t)n;
  return 0;
}

/* Always fails with its own code. */
uint16_t refusing_routine(CLHandle handle, const void* source, const XclTypeDescriptor* source_type, void* target,
                          const XclTypeDescriptor* target_type, uint32_t* length) {
  (void)handle;
  (void)source;
  (void)source_type;
  (void)target;
  (void)target_type;
  (void)length;
  return REFUSING_ROUTINE_CODE;
}

/* An INTEGER converted by the engine itself, from inside the fetch. */
uint16_t integer_through_engine(CLHandle handle, const void* source, const XclTypeDescriptor* source_type,
                                void* target, const XclTypeDescriptor* target_type, uint32_t* length) {
  XclTypeDescriptor from = *source_type;
  XclTypeDescriptor to = {0};
  (void)target_type;
  if (!source) return 0;
  from.length = 4;
  to.length = 6;
  to.type = 9; /* CHAR */
  return XCLConvert(handle, source, &from, target, &to, length) == 0 ? 0 : 1;
}
