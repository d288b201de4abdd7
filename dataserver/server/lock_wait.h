// How long one request may wait for a lock that another connection holds:
// the lock timeout of its header in milliseconds ($locktimeout; -1, a NULL
// value, for no limit of its own), a few seconds at least for a definition,
// never past its abort time and never past a day, so that every wait ends.
#pragma once

#include <cstdint>
#include <span>

namespace dataserver {

class ServerConnection;

class LockWait {
 public:
  // The wait of the request that starts at the tick now.
  LockWait(const ServerConnection& c, std::span<const std::uint8_t> request, std::uint32_t now);

  // Milliseconds left at the tick now; 0 once the wait is over.
  std::uint32_t remaining_ms(std::uint32_t now) const;

 private:
  std::uint32_t deadline_;
};

}  // namespace dataserver
