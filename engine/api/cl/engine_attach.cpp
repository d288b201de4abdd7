#include "engine/api/cl/engine_attach.h"

#include "engine/api/cl/sessions.h"
#include "engine/net/mem/inprocess_dataserver.h"
#include "engine/builtins/builtin_host.h"
#include "engine/datetime/install.h"
#include "engine/interp/interp.h"
#include "engine/interp/raise.h"
#include "engine/localfiles/file_errors.h"
#include "engine/messages/attach.h"
#include "engine/messages/message_text.h"
#include "engine/session/session.h"
#include "engine/session/symbols.h"
#include "engine/values/runtime_hooks.h"

namespace brenvox {

namespace {

// The value library raises a running program's errors through the
// interpreter's error path.
void raise_from_values(ErrorCode code, const char* text) {
  if (current_session()) raise_error_text(code, text);
}

bool symbol_visible(const char* name) { return symbol_find(false, name) != nullptr; }

// File errors keep the system error number in the high half of the word.
void raise_file_error(ErrorWord word, const char* text) {
  if (current_session()) raise_error_text2(word, text);
}

LocalFileSlots* session_files() {
  static LocalFileSlots none;  // no session: nothing can be open
  SessionRecord* s = current_session();
  return s ? &s->files : &none;
}

// The running program's error, with its argument texts in place.
bool running_error_text(int code, std::string* text) {
  SessionRecord* s = current_session();
  if (!s || s->error.code == 0 || s->error.code != code) return false;
  char buffer[512];
  get_error_text(s->error, buffer, sizeof buffer);
  *text = buffer;
  return !text->empty();
}

}  // namespace

namespace {
// The dataserver the engine carries; the mem driver reaches it.
net::InprocessDataserver inprocess_dataserver;
}  // namespace

std::int16_t engine_attach_lazily() {
  EngineState& e = engine();
  if (e.attached) return 0;
  const ErrorWord r = library_entry(nullptr, kAttachProcess);
  if (r != 0) {
    e.fallback = {};
    e.fallback.origin = kOriginClient;
    e.fallback.code = static_cast<ErrorCode>(r & 0xFFFF);
    e.fallback.code2 = static_cast<std::int16_t>((static_cast<std::uint32_t>(r) >> 16) & 0xFFFF);
    return -1;
  }
  datetime_install();
  RuntimeHooks hooks = runtime_hooks();
  hooks.raise = raise_from_values;
  set_runtime_hooks(hooks);
  BuiltinHost host = builtin_host();
  host.symbol_exists = symbol_visible;
  host.request_stop = request_stop;
  host.file_slots = session_files;
  host.running_error_text = running_error_text;
  set_builtin_host(host);
  set_packed_raise(raise_file_error);
  net::set_inprocess_server(&inprocess_dataserver);
  e.attached = true;
  return 0;
}

void engine_detach() {
  EngineState& e = engine();
  if (!e.attached) return;
  engine_shutdown_all();
  net::set_inprocess_server(nullptr);
  library_entry(nullptr, kDetachProcess);
  e.attached = false;
}

namespace {
struct Unload {
  ~Unload() { engine_detach(); }
} g_unload;
}  // namespace

}  // namespace brenvox
