// One client of the shared-memory transport: its channel, the messages
// queued for it, and its ServerConnection. In-band traffic on a channel is
// half-duplex, so a receive is posted only when nothing is left to send
// and no request waits for a lock; an out-of-band receive stays posted.
#pragma once

#include <cstdint>
#include <deque>
#include <memory>
#include <vector>

#include "dataserver/server/peer_link.h"
#include "dataserver/server/server_connection.h"
#include "engine/base/error_codes.h"
#include "engine/net/ipc/ipc_protocol.h"

namespace dataserver {

class IpcClient : public PeerLink {
 public:
  IpcClient(ServerContext& server, brenvox::net::ipc::IpcProtocol& protocol, brenvox::net::DriverHandle channel);
  ~IpcClient() override;
  IpcClient(const IpcClient&) = delete;
  IpcClient& operator=(const IpcClient&) = delete;

  // Sends the acceptance word and the first message, or a refusal when
  // `refuse` is not 0; then starts receiving.
  void start(brenvox::ErrorCode refuse);
  ServerConnection& connection() { return connection_; }
  std::uint32_t login_deadline() const { return login_deadline_; }
  // Starts what can go next: a queued send, else a receive.
  void pump();
  // True when the client is gone, broke the protocol, or is done and has
  // nothing left to send.
  bool finished() const;
  bool sending() const { return in_band_sending_ || oob_sending_ || !out_.empty(); }

  void send(Stream stream, std::vector<std::uint8_t> message) override;
  bool waits_for_locks_in_loop() const override { return true; }

 private:
  struct Outgoing {
    Stream stream;
    std::vector<std::uint8_t> bytes;
  };
  static void sent(brenvox::net::DriverHandle, std::uintptr_t self, std::uint32_t, brenvox::ErrorCode status);
  static void oob_sent(brenvox::net::DriverHandle, std::uintptr_t self, std::uint32_t,
                       brenvox::ErrorCode status);
  static void received(brenvox::net::DriverHandle, std::uintptr_t self, std::uint32_t length,
                       brenvox::ErrorCode status);
  static void oob_received(brenvox::net::DriverHandle, std::uintptr_t self, std::uint32_t length,
                           brenvox::ErrorCode status);

  brenvox::net::ipc::IpcProtocol& protocol_;
  brenvox::net::DriverHandle channel_;
  std::deque<Outgoing> out_;
  // The messages being sent: the protocol reads them until it completes.
  std::vector<std::uint8_t> in_band_in_flight_, oob_in_flight_;
  bool in_band_sending_ = false, oob_sending_ = false, receive_posted_ = false;
  bool refused_ = false, broken_ = false;
  // Pages of the receive buffer are touched only as far as messages reach.
  std::unique_ptr<std::uint8_t[]> receive_buffer_;
  std::uint32_t receive_size_;
  std::vector<std::uint8_t> oob_buffer_;
  std::uint32_t login_deadline_;
  ServerConnection connection_;
};

}  // namespace dataserver
