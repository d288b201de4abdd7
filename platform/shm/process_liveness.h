// Whether a process still runs, asked through a pidfd so that a zombie or
// a reused number is not taken for a live peer.
#pragma once

#include <sys/types.h>

namespace brenvox::shm {

// True while the process runs. A process that cannot be asked (no pidfd
// support) counts as running, as the transport must not drop a live peer.
bool process_alive(pid_t pid);

}  // namespace brenvox::shm
