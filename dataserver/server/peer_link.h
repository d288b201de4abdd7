// What a server connection needs of its transport: a way to queue messages
// for the client. The TCP poll loop frames them on a socket; the in-process
// channel hands them to the engine's mem driver.
#pragma once

#include <cstdint>
#include <vector>

namespace dataserver {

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
};

}  // namespace dataserver
