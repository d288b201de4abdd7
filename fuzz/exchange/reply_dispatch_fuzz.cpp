// Feeds random bytes to the reply dispatch as the reply to a request in
// progress of a real session (no dataserver behind it): whatever arrives
// must end as an error, a count, output or nothing, never as a crash or a
// read past the bytes received.
#include <brenvox/cl.h>
#include <stdlib.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>

#include "engine/cursors/cursor_state.h"
#include "engine/interp/output_stream.h"
#include "engine/net/reply_dispatch.h"
#include "engine/net/request_exchange.h"
#include "engine/session/session.h"
#include "engine/wire/opcodes.h"

namespace {

brenvox::SessionRecord* g_session = nullptr;
brenvox::DbmsConnection g_connection{};
// The engine's system folder for this run, removed when the run ends.
std::string g_system_dir;

brenvox::SessionRecord* open_session() {
  char pattern[] = "/tmp/reply-fuzz-XXXXXX";
  const char* root = mkdtemp(pattern);
  if (!root) abort();
  g_system_dir = root;
  std::atexit([] {
    std::error_code ignored;
    std::filesystem::remove_all(g_system_dir, ignored);
  });
  setenv("BRENVOX_SYSTEM_DIR", root, 1);
  CLHandle h = 0;
  if (CLInit(&h, "", "fuzz", "", "") != 0) abort();
  const brenvox::EngineState& e = brenvox::engine();
  for (std::int16_t i = 0; i < e.table_size; ++i)
    if (e.table[i]) return e.table[i];
  abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace brenvox;
  if (!g_session) g_session = open_session();
  SessionRecord* s = g_session;
  set_current_session(s);

  // A statement request in progress whose reply has arrived.
  auto* r = static_cast<RequestRecord*>(std::calloc(1, sizeof(RequestRecord)));
  const std::size_t capacity = std::max<std::size_t>(size, wire::kInlineReplySize);
  r->request = static_cast<std::uint8_t*>(std::calloc(1, kReleaseMessageSize));
  r->reply = static_cast<std::uint8_t*>(std::malloc(capacity));
  std::memset(r->reply, 0, capacity);
  if (size) std::memcpy(r->reply, data, size);
  r->reply_size = static_cast<std::uint32_t>(capacity);
  r->reply_length = static_cast<std::uint32_t>(size);
  r->connection = &g_connection;
  s->request_head = s->request_tail = r;
  s->state = kStateReplied;

  reply_dispatch(1);

  // Anything a reply queued (a follow-up fetch, output) goes again. The
  // connection is the harness's own: cursors forget it as they would a
  // closed one, and its pending releases go.
  while (s->request_head) request_release_head();
  output_drop_all(s);
  cursors_detach_connection(&g_connection);
  g_connection.pending_releases.clear();
  s->state = kStateIdle;
  return 0;
}
