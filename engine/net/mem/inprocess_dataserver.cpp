// In-process channels to the linked dataserver.
#include "engine/net/mem/inprocess_dataserver.h"

#include <cstdlib>
#include <deque>
#include <vector>

#include "dataserver/server/peer_link.h"
#include "dataserver/server/server_connection.h"
#include "engine/base/error_codes.h"
#include "engine/net/protocol_layer.h"
#include "platform/os/dirs.h"

namespace brenvox::net {
namespace {

// One channel: the server connection and the messages it queued for the
// client, by stream.
class ChannelPeer : public InprocessPeer, public dataserver::PeerLink {
 public:
  explicit ChannelPeer(dataserver::ServerContext& server)
      : connection_(server, *this, err::kCategoryInternal) {}

  void start() { connection_.accept(); }

  void deliver(bool out_of_band, std::span<const std::uint8_t> message) override {
    if (broken_) return;
    const auto stream = out_of_band ? dataserver::Stream::out_of_band : dataserver::Stream::in_band;
    if (!connection_.receive(stream, message)) broken_ = true;
  }
  const std::vector<std::uint8_t>* front(bool out_of_band) const override {
    const auto& q = out_of_band ? oob_ : in_band_;
    return q.empty() ? nullptr : &q.front();
  }
  void pop(bool out_of_band) override { (out_of_band ? oob_ : in_band_).pop_front(); }
  bool closed() const override { return broken_ || connection_.finished(); }
  void poll() override {
    if (connection_.waiting()) connection_.retry_waiting();
  }

  void send(dataserver::Stream stream, std::vector<std::uint8_t> message) override {
    (stream == dataserver::Stream::out_of_band ? oob_ : in_band_).push_back(std::move(message));
  }
  // The client's sessions share this thread: one that waits for a lock must
  // not stop the one that holds it.
  bool waits_for_locks_in_loop() const override { return true; }
  // The server answers inside the client's poll, so the client's wait for
  // a reply can end only when the server's work does.
  std::uint32_t reply_wait_ms() const override { return protocol_settings().wait_limit_ms; }

 private:
  dataserver::ServerConnection connection_;
  std::deque<std::vector<std::uint8_t>> in_band_, oob_;
  bool broken_ = false;
};

}  // namespace

std::string inprocess_data_dir() {
  if (const char* dir = std::getenv("BRENVOX_DATA_DIR"); dir && *dir) return dir;
  std::string system;
  if (os::system_dir(&system) != 0) return {};
  if (!system.empty() && system.back() != '/') system += '/';
  return system + "data";
}

std::unique_ptr<InprocessPeer> InprocessDataserver::connect() {
  const std::string dir = inprocess_data_dir();
  auto& server = servers_[dir];
  if (!server) {
    std::string error;
    dataserver::ServerSettings settings;
    settings.log_connections = false;  // the host program's standard error is not ours
    // Tests of the client's reply handling ask for the server's test verb.
    settings.test_replies = std::getenv("BRENVOX_DATASERVER_TEST_REPLIES") != nullptr;
    server = dataserver::ServerContext::open(dir, settings, &error);
    if (!server) return nullptr;
  }
  auto peer = std::make_unique<ChannelPeer>(*server);
  peer->start();
  return peer;
}

}  // namespace brenvox::net
