// What a server connection needs of its transport: a way to queue messages
// for the client. The TCP poll loop frames them on a socket; the in-process
// channel hands them to the engine's mem driver.
#pragma once

#include <cstdint>
#include <vector>

namespace dataserver {

class LoginChecks;

enum class Stream : std::uint8_t { in_band, out_of_band };

class PeerLink {
 public:
  virtual ~PeerLink() = default;
  // Queues one message: the bytes after the transport area.
  virtual void send(Stream stream, std::vector<std::uint8_t> message) = 0;
  // True when one loop serves many connections through this transport: a
  // request that meets a lock is then kept and tried again from the loop,
  // which must never sleep on a lock another of its connections holds.
  // Otherwise the backend itself waits for the lock.
  virtual bool waits_for_locks_in_loop() const { return false; }
  // How long the client waits for a reply when the server works on the
  // client's own thread, which the client cannot leave: no request may work
  // past it. 0 when the client's wait runs beside the server's work.
  virtual std::uint32_t reply_wait_ms() const { return 0; }
  // The pool that checks this client's login password beside the serving
  // loop, and the client's address, by which the pool shares its turns;
  // no pool: the check runs at once.
  virtual LoginChecks* login_checks() const { return nullptr; }
  virtual std::uint32_t peer_address() const { return 0; }
};

}  // namespace dataserver
