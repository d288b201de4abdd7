/* The C conversion routines the cursor API tests register. */
#ifndef XCL_TESTS_USER_ROUTINES_H
#define XCL_TESTS_USER_ROUTINES_H

#include <brenvox/xcl.h>

#ifdef __cplusplus
extern "C" {
#endif

/* After a failed fetch this arrives as the first error code, with XCL_ERR_USER_CONVERSION as the
   second. */
#define REFUSING_ROUTINE_CODE 7

/* Writes no terminating zero; the length tells where the text ends. */
uint16_t integer_as_tag(CLHandle handle, const void* source, const XclTypeDescriptor* source_type, void* target,
                        const XclTypeDescriptor* target_type, uint32_t* length);
uint16_t refusing_routine(CLHandle handle, const void* source, const XclTypeDescriptor* source_type, void* target,
                          const XclTypeDescriptor* target_type, uint32_t* length);
/* Always asks for 6 characters, whatever the target descriptor says; a NULL leaves target and
   length untouched. */
uint16_t integer_through_engine(CLHandle handle, const void* source, const XclTypeDescriptor* source_type,
                                void* target, const XclTypeDescriptor* target_type, uint32_t* length);

#ifdef __cplusplus
}
#endif

#endif
