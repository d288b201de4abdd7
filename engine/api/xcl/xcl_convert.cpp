// Converting one value the way a fetch would, and the caller's registry of
// conversion routines per pair of types.
#include <vector>

#include "engine/api/xcl/post_fix.h"
#include "engine/api/xcl/xcl_calls.h"
#include "engine/api/xcl/xcl_session.h"
#include "engine/base/error_codes.h"
#include "engine/cursors/api_conversions.h"
#include "engine/session/session.h"
#include "engine/values/conversion.h"

namespace brenvox {

namespace {

// Converts a single value between two described types, and lets the caller replace the conversion
// for a pair of types. xcl_set_convert changes the session's registry, and xcl_convert consults it
// before turning to the built-in matrix, so a registered routine takes precedence. Both record
// failures on the session and answer -1.
constexpr std::int16_t kHighestConvertibleType = 65;
constexpr unsigned kConvertLastMatrixCode = SC_DECIMAL;

// Descriptor codes are signed, so this range test has to come before the casts to unsigned in
// xcl_convert: -1 would turn into 4294967295 there.
bool convertible_type(std::int16_t type) { return type >= 1 && type <= kHighestConvertibleType; }
bool matrix_code(unsigned code) { return code >= 1 && code <= kConvertLastMatrixCode; }

}  // namespace

std::int16_t xcl_convert(std::int32_t handle, const void* source, const XclTypeDescriptor* source_type,
                         void* target, const XclTypeDescriptor* target_type, std::uint32_t* length) {
  SessionRecord* s = xcl::session_for(handle);
  if (!s) return -1;
  if (!source_type || !target_type) return xcl::fail(s, err::kItemNotInputType);
  // The lookup comes before the null and range tests, so a caller's routine also receives null
  // sources and type codes outside 1 to 65.
  if (XclConversionRoutine user = xcl_find_conversion(s, source_type->type, target_type->type)) {
    const std::uint16_t r = user(handle, source, source_type, target, target_type, length);
    if (r == 0 || r == static_cast<std::uint16_t>(err::kValueTruncated)) return 0;
    return xcl::fail(s, static_cast<ErrorCode>(r), err::kUserConversion);
  }
  // Without a caller's routine a null source succeeds at once; neither target nor *length is
  // written.
  if (!source) return 0;
  if (!convertible_type(source_type->type) || !convertible_type(target_type->type))
    return xcl::fail(s, err::kItemNotInputType);
  const TypeWord from = make_type_word(static_cast<unsigned>(source_type->type), source_type->length, source_type->scale);
  const TypeWord to = make_type_word(static_cast<unsigned>(target_type->type), target_type->length, target_type->scale);
  // Storage codes outside the matrix must not index it; they give a null routine and end as
  // kItemNotInputType.
  const ConversionRoutine routine = matrix_code(type_storage(from)) && matrix_code(type_storage(to))
                                        ? conversion_matrix(type_storage(from), type_storage(to))
                                        : nullptr;
  if (!routine) return xcl::fail(s, err::kItemNotInputType);
  std::uint32_t local_length = 0;
  // length is only an output to the caller: its incoming value is replaced by the target type's
  // full length, which the routine then adjusts. The target buffer therefore needs room for
  // type_length(to) bytes, whatever the caller put in *length.
  if (!length) length = &local_length;
  *length = type_length(to);
  // A TIMESTAMP comes and goes with its halves exchanged, as a fetch gives it.
  const auto* bytes = static_cast<const std::uint8_t*>(source);
  std::vector<std::uint8_t> swapped;
  // The exchange is done on a copy, since the source belongs to the caller and is const.
  if (type_storage(from) == SC_TIMESTAMP && type_length(from) >= 8) {
    swapped.assign(bytes, bytes + type_length(from));
    swap_timestamp_halves(swapped.data());
    bytes = swapped.data();
  }
  auto* out = static_cast<std::uint8_t*>(target);
  const ErrorCode r = routine(length, type_scale(to), out, type_length(from), type_scale(from), bytes);
  // Truncation counts as success and is not reported, unlike in xcl_fetch_row, which sets its
  // status to 1.
  if (r != 0 && r != err::kValueTruncated) return xcl::fail(s, r);
  if (type_storage(to) == SC_TIMESTAMP && *length >= 8) swap_timestamp_halves(out);
  return 0;
}

std::int16_t xcl_set_convert(std::int32_t handle, std::int32_t action, std::int32_t source_type,
                             std::int32_t target_type, XclConversionRoutine* routine) {
  SessionRecord* s = xcl::session_for(handle);
  if (!s) return -1;
  const auto source = static_cast<std::uint16_t>(source_type);
  const auto target = static_cast<std::uint16_t>(target_type);
  switch (action) {
    case XCL_CONVERT_REGISTER:
      // A negative target code has no place in the registry.
      if (target_type < 0 || !routine) return xcl::fail(s, err::kUnknownAction);
      if (!xcl_register_conversion(s, source, target, *routine)) return xcl::fail(s, err::kOutOfMemory);
      return 0;
    case XCL_CONVERT_GET:
      // The caller reads null here when no routine is registered for the pair.
      if (routine) *routine = xcl_find_conversion(s, source_type, target_type);
      return 0;
    case XCL_CONVERT_REMOVE:
      // The outcome of the removal is not examined, so removing an unregistered pair also answers
      // 0.
      xcl_remove_conversion(s, source, target);
      return 0;
    default:
      return xcl::fail(s, err::kUnknownAction);
  }
}

}  // namespace brenvox
