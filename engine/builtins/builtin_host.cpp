/*
 * Keeps one process-wide copy of the installed routines and falls back to a single local slot set
 * when file_slots is unset.
 */
#include "engine/builtins/builtin_host.h"

namespace brenvox {

namespace {
BuiltinHost g_host;
}  // namespace

void set_builtin_host(const BuiltinHost& host) { g_host = host; }
const BuiltinHost& builtin_host() { return g_host; }

LocalFileSlots& host_file_slots() {
  if (g_host.file_slots != nullptr) return *g_host.file_slots();
  static LocalFileSlots process_slots;
  return process_slots;
}

}  // namespace brenvox
