// The dataserver's TCP transport: one listening socket and a single-threaded
// poll loop over every client socket. Frames are read through FrameReader
// and handed to each client's ServerConnection; what a connection queues is
// framed and written as the socket allows. A client that breaks the
// protocol or resets its socket is dropped alone. Login passwords are
// checked by a pool beside the loop, and clients that have not logged in
// yet are kept few, and few per address, so that neither idle sockets nor
// a flood of logins keep others out.
#pragma once

#include <cstdint>
#include <list>
#include <memory>
#include <string>

#include "dataserver/server/login_checks.h"
#include "dataserver/server/server_context.h"
#include "platform/os/poll_set.h"

namespace dataserver {

class IpcServer;
class TcpClient;

class TcpServer {
 public:
  // Listens on host:port (port 0 picks a free one); nullptr and a message
  // on failure.
  static std::unique_ptr<TcpServer> listen(ServerContext& server, const std::string& host, std::uint16_t port,
                                           std::string* error);
  // A loop without a listening socket, for a server published only on the
  // shared-memory transport.
  static std::unique_ptr<TcpServer> without_listener(ServerContext& server);
  ~TcpServer();
  TcpServer(const TcpServer&) = delete;
  TcpServer& operator=(const TcpServer&) = delete;

  std::uint16_t port() const { return port_; }
  // Serves until stop_fd becomes readable; then sends every client an
  // out-of-band terminate, gives the queued bytes a bounded time to leave,
  // and closes every socket. The shared-memory transport, when given, is
  // served by the same loop.
  void run(int stop_fd, IpcServer* ipc = nullptr);

 private:
  TcpServer(ServerContext& server, int listen_fd, std::uint16_t port);
  void accept_clients();
  bool make_room(std::uint32_t address);
  void finish_login_checks();
  void shut_down();

  ServerContext& server_;
  int listen_fd_;
  std::uint16_t port_;
  LoginChecks login_checks_;
  std::list<std::unique_ptr<TcpClient>> clients_;
  // The loop's descriptors, watched from one wait to the next.
  brenvox::PollSet poll_set_;
};

}  // namespace dataserver
