/*
 * Keeps one table of routines for the whole process, replaced as a whole on each install, beside a
 * per-thread record of the last error, which value_raise fills before it calls the installed
 * routine.
 */
#include "engine/values/runtime_hooks.h"

#include <cstdio>

#include "engine/base/names.h"

namespace brenvox {

namespace {
RuntimeHooks g_hooks;
thread_local ErrorCode tls_raised = 0;
thread_local char tls_raised_text[256];
}  // namespace

void set_runtime_hooks(const RuntimeHooks& hooks) { g_hooks = hooks; }
const RuntimeHooks& runtime_hooks() { return g_hooks; }

void value_raise(ErrorCode code, const char* text) {
  tls_raised = code;
  // The record keeps its own bounded copy; a null text is recorded as empty, while the routine
  // below still receives the null.
  str_copy_bounded(sizeof tls_raised_text, tls_raised_text, text ? text : "");
  if (g_hooks.raise) g_hooks.raise(code, text);
}

ErrorCode last_raised_code() { return tls_raised; }
const char* last_raised_text() { return tls_raised_text; }
void clear_last_raised() {
  tls_raised = 0;
  tls_raised_text[0] = 0;
}

void value_assert_failed(const char* expression, const char* source, int line) {
  if (g_hooks.assertion) {
    g_hooks.assertion(expression, source, line);
    return;
  }
  std::fprintf(stderr, "assertion failed: %s, %s line %d\n", expression, source, line);
}

}  // namespace brenvox
