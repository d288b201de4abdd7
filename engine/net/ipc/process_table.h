// The peers this process signals: one entry per peer process, shared by all
// channels to it and counted by them. Signalling a peer sets its wake-up
// signal; liveness is asked of the system.
#pragma once

#include <sys/types.h>

#include <cstdint>
#include <vector>

namespace brenvox::net::ipc {

constexpr int kMaxPeerProcesses = 256;

class ProcessTable {
 public:
  // Takes a reference on the peer's entry; its index, or -1 when the table
  // is full.
  int connect(pid_t pid);
  void disconnect(int index);
  // True when the peer's signal was set, or setting failed but it still runs.
  bool signal(int index);
  // True while the peer of the entry runs.
  bool alive(int index) const;
  pid_t pid(int index) const;

 private:
  struct Entry {
    std::uint32_t references = 0;
    pid_t pid = 0;
  };
  bool in_use(int index) const;
  std::vector<Entry> entries_ = std::vector<Entry>(kMaxPeerProcesses);
};

}  // namespace brenvox::net::ipc
