// This process's number, asked of the system once and kept, so that the
// transport's per-message paths (queue slots, block owners) make no system
// call for it. A forked child forgets its parent's number at once.
#pragma once

#include <sys/types.h>

namespace brenvox::shm {

pid_t own_pid();

}  // namespace brenvox::shm
