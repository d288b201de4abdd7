/*
 * Keeps one process-wide host record, replaced as a whole by its setter, and supplies a local
 * answer where the record leaves a function pointer null.
 */
#include "engine/runtime/builtins/builtin_host.h"

#include "engine/runtime/localfiles/file_errors.h"
#include "engine/src/client/util.h"

namespace brenvox {

namespace {
BuiltinHost g_host;
}  // namespace

void set_builtin_host(const BuiltinHost& host) { g_host = host; }
const BuiltinHost& builtin_host() { return g_host; }

ValueRecord* host_convert(TypeWord target, ValueRecord* value) {
  if (g_host.convert != nullptr) return g_host.convert(target, value);
  // The input is released on this path too, before the error is raised.
  value_release(value);
  raise_code(err::kConversionNotSupported);
  return nullptr;
}

LocalFileSlots& host_file_slots() {
  if (g_host.file_slots != nullptr) return *g_host.file_slots();
  static LocalFileSlots process_slots;
  return process_slots;
}

}  // namespace brenvox
