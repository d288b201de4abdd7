// The "ipc" driver: the protocol layer's door to the shared-memory
// transport. Each slot forwards to this process's IPC protocol with
// protocol number 4; the process's signal joins the socket wait while the
// transport is in use, so the idle poll wakes when a peer signals.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "engine/net/protocol_descriptor.h"

namespace brenvox::net {

// Fills a descriptor with the driver's name, number and slots, and reads the
// transport's settings from the global store.
void fill_ipc_descriptor(ProtocolDescriptor* descriptor);

// A published service that a lookup found, with its brand's name.
struct BrowsedServer {
  std::string name;
  std::string brand;
};
// Runs one lookup of the services published on this machine for a
// protocol (the ipc protocol's own, or a TCP server's entry) to its end
// (every directory entry, or the time-out in units of 10 ms); with a brand,
// only the services published for that brand.
std::vector<BrowsedServer> ipc_browse_servers(std::int32_t protocol, std::uint32_t timeout_10ms,
                                              const std::string& brand);

}  // namespace brenvox::net
