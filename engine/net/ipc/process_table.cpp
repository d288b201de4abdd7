// Peer processes of the transport.
#include "engine/net/ipc/process_table.h"

#include "platform/shm/process_liveness.h"
#include "platform/shm/signal_socket.h"

namespace brenvox::net::ipc {

// Counts references to peer processes in a fixed table, where connect finds or fills an entry and
// disconnect gives one reference back. An entry with no references is free, and the other methods
// treat its index, like one out of range, as no peer.
bool ProcessTable::in_use(int index) const {
  return index >= 0 && index < kMaxPeerProcesses && entries_[static_cast<std::size_t>(index)].references > 0;
}

int ProcessTable::connect(pid_t pid) {
  int free = -1;
  for (int i = 0; i < kMaxPeerProcesses; ++i) {
    Entry& e = entries_[static_cast<std::size_t>(i)];
    if (e.references > 0 && e.pid == pid) {
      ++e.references;
      return i;
    }
    // Only noted here: the search must go on, since a later entry may already hold this peer.
    if (e.references == 0 && free < 0) free = i;
  }
  if (free >= 0) entries_[static_cast<std::size_t>(free)] = Entry{1, pid};
  return free;
}

void ProcessTable::disconnect(int index) {
  if (in_use(index)) --entries_[static_cast<std::size_t>(index)].references;
}

bool ProcessTable::signal(int index) {
  if (!in_use(index)) return false;
  const pid_t peer = entries_[static_cast<std::size_t>(index)].pid;
  return shm::set_process_signal(peer) == 0 || shm::process_alive(peer);
}

bool ProcessTable::alive(int index) const {
  return in_use(index) && shm::process_alive(entries_[static_cast<std::size_t>(index)].pid);
}

pid_t ProcessTable::pid(int index) const { return in_use(index) ? entries_[static_cast<std::size_t>(index)].pid : 0; }

}  // namespace brenvox::net::ipc
