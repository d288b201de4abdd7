// Binding a caller's buffer to a column of an API cursor: the target type
// and its conversion routine (a caller's routine for the pair when one is
// registered, else the engine's conversion matrix, else a raw copy), the
// post-fix rewrite, the strides and the length indicator.
#include <cstring>

#include "engine/api/xcl/post_fix.h"
#include "engine/api/xcl/raw_copy.h"
#include "engine/api/xcl/xcl_calls.h"
#include "engine/api/xcl/xcl_session.h"
#include "engine/base/error_codes.h"
#include "engine/cursors/api_conversions.h"
#include "engine/cursors/cursor_state.h"
#include "engine/session/session.h"
#include "engine/values/conversion.h"

namespace brenvox {

namespace {

constexpr unsigned kLastMatrixCode = SC_DECIMAL;

bool valid_indicator_width(std::int32_t width) { return width == 0 || width == 1 || width == 2 || width == 4; }

// The caller's length counts a count prefix or a terminator that the type
// word's length does not.
std::int64_t word_length(const XclTypeDescriptor& d) {
  const std::int64_t length = d.length;
  switch (d.type) {
    case DAL_VARCHAR:
    case DAL_VARBINARY: return length > 1 ? length - 2 : 0;
    case DAL_OBJNAME:
    case DAL_CSTRING: return length > 0 ? length - 1 : 0;
    default: return length;
  }
}

}  // namespace

std::int16_t xcl_bind_column(std::int32_t handle, XclCursorId id, std::int32_t column,
                             const XclTypeDescriptor* descriptor, void* buffer, std::int32_t buffer_stride,
                             void* indicator, std::int32_t indicator_width, std::int32_t indicator_stride) {
  SessionRecord* s = xcl::session_for(handle);
  if (!s) return -1;
  XclCursor* x = xcl::cursor_for(s, id);
  if (!x) return -1;
  if (column < 1 || column > x->cursor->visible_columns()) return xcl::fail(s, err::kColumnOutOfRange);
  const ColumnDescriptor& c = x->cursor->columns[static_cast<std::size_t>(column - 1)];
  XclColumnBinding& bound = x->bindings[static_cast<std::size_t>(column - 1)];
  if (!buffer) {
    bound = {};
    return 0;
  }
  // A refused binding leaves the column's earlier one in place.
  XclColumnBinding b;
  if (indicator && !valid_indicator_width(indicator_width)) return xcl::fail(s, err::kIndicatorWidth);
  TypeWord target = c.type;
  if (!descriptor) {
    b.target.length = type_length(c.type);
    b.target.type = static_cast<std::int16_t>(type_storage(c.type));
    b.target.scale = static_cast<std::int16_t>(type_scale(c.type));
    b.conversion = raw_copy;
  } else if (XclConversionRoutine user = xcl_find_conversion(s, dal_type_of_word(c.type), descriptor->type)) {
    b.target = *descriptor;
    b.user_routine = user;
  } else {
    target = make_type_word(static_cast<unsigned>(std::max<std::int16_t>(descriptor->type, 0)),
                            word_length(*descriptor), descriptor->scale);
    const unsigned target_code = type_storage(target), column_code = type_storage(c.type);
    ConversionRoutine routine = nullptr;
    if (target_code >= 1 && target_code <= kLastMatrixCode && column_code >= 1 && column_code <= kLastMatrixCode)
      routine = conversion_matrix(column_code, target_code);
    if (!routine) return xcl::fail(s, err::kItemNotInputType);
    b.target.length = type_length(target);
    b.target.type = static_cast<std::int16_t>(target_code);
    b.target.scale = static_cast<std::int16_t>(type_scale(target));
    b.conversion = routine;
  }
  b.post_fix = xcl_post_fix_for_type(s, target);
  b.buffer = static_cast<std::uint8_t*>(buffer);
  b.buffer_stride = buffer_stride;
  b.indicator = static_cast<std::uint8_t*>(indicator);
  b.indicator_width = indicator_width;
  b.indicator_stride = indicator_stride;
  bound = b;
  return 0;
}

}  // namespace brenvox
