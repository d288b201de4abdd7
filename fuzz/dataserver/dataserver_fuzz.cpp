// Fuzz target: the input is everything one client sends over TCP. It is cut
// into frames and handed to a fresh server connection, as the poll loop
// does, until the connection refuses it. The server runs over a data folder
// made once, with the user "op1" and the password "pw1", so that seeded
// logins get past the password check, and a database "demo" (number 1)
// whose table the seeded SELECT reads.
#include <stdlib.h>

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>

#include "dataserver/server/fixture_admin.h"
#include "dataserver/server/frame_reader.h"
#include "dataserver/server/server_connection.h"
#include "dataserver/server/server_context.h"
#include "dataserver/accounts/user_admin.h"
#include "engine/base/error_codes.h"
#include "engine/wire/oob_message.h"

namespace {

using namespace dataserver;

class DiscardingLink : public PeerLink {
 public:
  void send(Stream, std::vector<std::uint8_t> message) override { bytes += message.size(); }
  std::size_t bytes = 0;
};

constexpr const char* kDemoFixture =
    "table customers\n"
    "column id integer not null\n"
    "column name char(12)\n"
    "column balance decimal(8,2)\n"
    "key id\n"
    "row 1|Rossi|12.50\n"
    "row 2|Russo|3.00\n"
    "row 3|Verdi|0.50\n";

std::unique_ptr<ServerContext> g_server;
std::string g_root;

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  char pattern[] = "/tmp/dataserver-fuzz-XXXXXX";
  g_root = mkdtemp(pattern);
  std::atexit([] { std::filesystem::remove_all(g_root); });
  std::string error;
  const std::string dir = g_root + "/data";
  if (!init_data_folder(dir, "op1", "pw1", &error)) abort();
  if (!load_fixture_into(dir, "demo", kDemoFixture, "op1", &error)) abort();
  ServerSettings settings;
  settings.max_message_bytes = 64 * 1024;
  settings.log_connections = false;
  g_server = ServerContext::open(dir, settings, &error);
  if (!g_server) abort();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  DiscardingLink link;
  ServerConnection connection(*g_server, link, brenvox::err::kCategoryTcp);
  connection.accept();
  FrameReader reader(g_server->settings().max_message_bytes,
                     brenvox::wire::kOobBufferBytes - brenvox::wire::kMessageTransportBytes);
  std::span<const std::uint8_t> stream(data, size);
  Frame frame;
  while (reader.next(stream, &frame) == FrameReader::Result::frame) {
    using brenvox::wire::FrameKind;
    if (frame.kind == FrameKind::keep_alive || frame.kind == FrameKind::close_notice) continue;
    const Stream s = frame.kind == FrameKind::in_band ? Stream::in_band : Stream::out_of_band;
    if (!connection.receive(s, frame.body)) break;
  }
  connection.terminate(brenvox::err::kServerShutdown);
  return 0;
}
