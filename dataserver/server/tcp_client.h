// One client socket of the TCP transport: its address, its frame reader,
// its queue of framed bytes to write, and its ServerConnection.
#pragma once

#include <cstdint>
#include <vector>

#include "dataserver/server/frame_reader.h"
#include "dataserver/server/peer_link.h"
#include "dataserver/server/server_connection.h"

namespace dataserver {

class TcpClient : public PeerLink {
 public:
  // checks: the loop's password-check pool; address: the client's IPv4
  // address in host order.
  TcpClient(ServerContext& server, int fd, LoginChecks& checks, std::uint32_t address);
  ~TcpClient() override;
  TcpClient(const TcpClient&) = delete;
  TcpClient& operator=(const TcpClient&) = delete;

  int fd() const { return fd_; }
  ServerConnection& connection() { return connection_; }
  bool wants_write() const { return sent_ < out_.size(); }
  std::size_t queued() const { return out_.size() - sent_; }
  // The tick by which the client must have logged in.
  std::uint32_t login_deadline() const { return login_deadline_; }
  // The tick at which the connection was taken.
  std::uint32_t accepted() const { return accepted_; }
  // Reads what the socket has and handles every complete frame; false when
  // the client is gone or broke the protocol.
  bool read_ready();
  // Writes what the socket takes; false on a socket error.
  bool write_ready();
  // True when the connection is done and everything queued has gone.
  bool done() const { return connection_.finished() && !wants_write(); }
  // True while the client has sent no login and nothing of it waits unread
  // in the socket: a newcomer may push it out.
  bool idle() const;
  // Set when the loop is to close the client at the end of its turn.
  bool dropped() const { return dropped_; }
  void drop() { dropped_ = true; }

  void send(Stream stream, std::vector<std::uint8_t> message) override;
  bool waits_for_locks_in_loop() const override { return true; }
  LoginChecks* login_checks() const override { return &checks_; }
  std::uint32_t peer_address() const override { return address_; }

 private:
  void queue_frame(brenvox::wire::FrameKind kind, const std::uint8_t* body, std::size_t length);

  int fd_;
  LoginChecks& checks_;
  std::uint32_t address_;
  bool dropped_ = false;
  FrameReader reader_;
  std::vector<std::uint8_t> out_;
  std::size_t sent_ = 0;
  std::uint32_t accepted_;
  std::uint32_t login_deadline_;
  ServerConnection connection_;
};

}  // namespace dataserver
