/*
 * Turns system errors into error words and passes raised words to the installed routine, or to
 * value_raise when there is none. The routine is shared by all threads, while the last word is
 * kept per thread.
 */
#include "engine/localfiles/file_errors.h"

#include "engine/values/runtime_hooks.h"

namespace brenvox {

namespace {
PackedRaiseFn g_raise = nullptr;
thread_local ErrorWord tls_last = 0;
}  // namespace

void set_packed_raise(PackedRaiseFn fn) { g_raise = fn; }

void raise_packed(ErrorWord word, const char* text) {
  // Recorded before the routine runs, so it can already read this word.
  tls_last = word;
  if (g_raise != nullptr) {
    g_raise(word, text);
    return;
  }
  value_raise(error_code_of(word), text);
}

ErrorWord last_packed_raise() { return tls_last; }
void clear_packed_raise() { tls_last = 0; }

ErrorWord os_error_to_code(SysError error) {
  int code;
  switch (error) {
    case 0: return 0;
    case os::kFileNotFound: code = err::kFileNotFound; break;
    case os::kSeek: code = err::kWritePastEnd; break;
    case os::kAlreadyExists: code = err::kFileAlreadyExists; break;
    default: code = err::kSystemIo; break;
  }
  return make_error_word(code, error);
}

}  // namespace brenvox
