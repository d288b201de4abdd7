// The published service and its clients.
#include "dataserver/server/ipc_server.h"

#include <poll.h>

#include "dataserver/server/ipc_client.h"
#include "engine/base/error_codes.h"
#include "engine/net/protocol_numbers.h"
#include "engine/wire/protocol_errors.h"
#include "engine/wire/service_type.h"
#include "platform/clock/clock.h"

namespace dataserver {

using brenvox::net::DriverHandle;

namespace {
// A channel accepted on the published service becomes an IpcClient in clients_, and the loop then
// drives all clients through serve(), which polls the protocol, pumps the clients and drops those
// that are done. The protocol holds the server's address from publish() on and hands it back to
// accepted(), so the object must not move. shut_down() replaces the loop at the end: it polls and
// pumps by itself, pausing this many milliseconds between rounds, until nothing is left to send or
// its time is up.
constexpr int kShutdownPollMs = 10;
}

IpcServer::IpcServer(ServerContext& server, brenvox::net::ipc::IpcProtocol& protocol)
    : server_(server), protocol_(protocol) {}

std::unique_ptr<IpcServer> IpcServer::publish(ServerContext& server, const std::string& name, std::string* error) {
  brenvox::net::ipc::IpcProtocol& protocol = brenvox::net::ipc::process_ipc_protocol();
  std::unique_ptr<IpcServer> s(new IpcServer(server, protocol));
  const brenvox::ErrorCode rc =
      protocol.publish_service(brenvox::net::kProtocolIpc, reinterpret_cast<std::uintptr_t>(s.get()), name,
                               brenvox::wire::generic_service_type(kServerBrand), accepted);
  if (rc != 0) {
    *error = "cannot publish " + name + " (" + std::to_string(rc) + ")";
    return nullptr;
  }
  return s;
}

IpcServer::~IpcServer() {
  // Each client's destructor terminates its channel, so the clients go before the service does.
  clients_.clear();
  protocol_.terminate_service(brenvox::net::kProtocolIpc);
}

void IpcServer::accepted(DriverHandle channel, std::uintptr_t self) {
  auto* s = reinterpret_cast<IpcServer*>(self);
  auto client = std::make_unique<IpcClient>(s->server_, s->protocol_, channel);
  IpcClient* c = client.get();
  // Counted before the new client joins: with a limit of 2, the third is refused. It is listed all
  // the same, because its refusal still has to be sent, and serve() removes it afterwards.
  const bool full = s->clients_.size() >= s->server_.settings().max_connections;
  s->clients_.push_back(std::move(client));
  c->start(full ? brenvox::err::kNoConnectionsAvailable : 0);
}

void IpcServer::serve(bool signalled) {
  using brenvox::net::ipc::SignalSeen;
  protocol_.poll(0, signalled ? SignalSeen::set : SignalSeen::unset);
  for (auto& c : clients_) c->pump();
  // A pump may have sent without waiting; what the sends freed is read on.
  // A wake-up that came meanwhile is read after the loop's next poll.
  protocol_.poll(0, SignalSeen::unset);
  for (auto& c : clients_) c->pump();
  const std::uint32_t now = brenvox::clock_tick();
  clients_.remove_if([now](const std::unique_ptr<IpcClient>& c) {
    // A client that hasn't logged in by its deadline goes even if messages for it are still
    // queued.
    return c->finished() ||
           (!c->connection().logged_in() && brenvox::tick_reached(now, c->login_deadline()));
  });
}

bool IpcServer::sending() const {
  for (const auto& c : clients_)
    if (c->sending()) return true;
  return false;
}

void IpcServer::waiting_connections(std::vector<ServerConnection*>* out) {
  for (auto& c : clients_)
    if (c->connection().waiting()) out->push_back(&c->connection());
}

void IpcServer::shut_down() {
  for (auto& c : clients_) {
    c->connection().terminate(brenvox::err::kServerShutdown);
    c->pump();
  }
  const std::uint32_t deadline =
      brenvox::clock_tick() + static_cast<std::uint32_t>(server_.settings().shutdown_flush_ms);
  for (;;) {
    protocol_.poll(0);
    bool pending = false;
    for (auto& c : clients_) {
      c->pump();
      pending = pending || c->sending();
    }
    // Notices still unsent at the deadline are lost when the clients are cleared below.
    if (!pending || brenvox::tick_reached(brenvox::clock_tick(), deadline)) break;
    ::poll(nullptr, 0, kShutdownPollMs);
  }
  clients_.clear();
}

}  // namespace dataserver
