// The dataserver's shared-memory transport: the service it publishes under
// a name, and its clients. It is served by the same poll loop as the TCP
// transport: its wake-up descriptor joins the loop's poll, and serve() does
// what the protocol has pending.
#pragma once

#include <list>
#include <memory>
#include <string>
#include <vector>

#include "dataserver/server/server_context.h"
#include "engine/net/ipc/ipc_protocol.h"

namespace dataserver {

class IpcClient;
class ServerConnection;

class IpcServer {
 public:
  // Publishes the service; nullptr and a message on failure.
  static std::unique_ptr<IpcServer> publish(ServerContext& server, const std::string& name, std::string* error);
  ~IpcServer();
  IpcServer(const IpcServer&) = delete;
  IpcServer& operator=(const IpcServer&) = delete;

  // Readable when a client has signalled the server.
  int wake_fd() const { return protocol_.signal_fd(); }
  // The clients' messages as the loop's spin may look at them; it stands
  // for wake_fd().
  brenvox::SpinLook* queue_look() { return protocol_.queue_look(); }
  // Handles every pending message, moves each client on, drops finished
  // ones. `signalled`: whether the loop's last poll, which watches
  // wake_fd() every time, found it readable.
  void serve(bool signalled);
  // True while a message waits for room in the block area; the loop then
  // comes back soon to try again.
  bool sending() const;
  // The connections with a request that waits for a lock.
  void waiting_connections(std::vector<ServerConnection*>* out);
  // Tells every client the server ends, gives the notices a bounded time to
  // leave, and withdraws the service.
  void shut_down();

 private:
  IpcServer(ServerContext& server, brenvox::net::ipc::IpcProtocol& protocol);
  static void accepted(brenvox::net::DriverHandle channel, std::uintptr_t self);

  ServerContext& server_;
  brenvox::net::ipc::IpcProtocol& protocol_;
  std::list<std::unique_ptr<IpcClient>> clients_;
};

}  // namespace dataserver
