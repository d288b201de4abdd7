// The hook through which the mem driver reaches a dataserver linked into
// this process. The net layer declares it; the in-process server beside it
// (inprocess_dataserver.h, a library of its own) implements it, and the top
// of the engine installs that at start, so brenvox_net itself never links
// the server.
#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <vector>

namespace brenvox::net {

// The server end of one in-process channel.
class InprocessPeer {
 public:
  virtual ~InprocessPeer() = default;
  // One message from the client (the bytes after the transport area).
  virtual void deliver(bool out_of_band, std::span<const std::uint8_t> message) = 0;
  // The oldest message for the client on a stream, or null; pop removes it.
  virtual const std::vector<std::uint8_t>* front(bool out_of_band) const = 0;
  virtual void pop(bool out_of_band) = 0;
  // True once the server has ended the connection.
  virtual bool closed() const = 0;
  // The server's turn in each poll of the driver: a request that waits for
  // a lock is tried again, so that the client's other sessions run while
  // it waits.
  virtual void poll() {}
};

class InprocessServer {
 public:
  virtual ~InprocessServer() = default;
  // The server end of a new channel, or null when no server can take it.
  virtual std::unique_ptr<InprocessPeer> connect() = 0;
};

// Installs (or with null removes) the in-process server; not owned.
void set_inprocess_server(InprocessServer* server);
InprocessServer* inprocess_server();

}  // namespace brenvox::net
