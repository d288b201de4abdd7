// The kept process number, renewed in a forked child.
#include "platform/shm/own_process.h"

#include <pthread.h>
#include <unistd.h>

#include <atomic>

namespace brenvox::shm {
namespace {

std::atomic<pid_t> kept_pid{0};

void forget_in_child() { kept_pid.store(0, std::memory_order_relaxed); }

}  // namespace

pid_t own_pid() {
  pid_t pid = kept_pid.load(std::memory_order_relaxed);
  if (pid != 0) return pid;
  // Registered before the number is first kept, so no fork can copy it.
  static const bool forgets_in_child = pthread_atfork(nullptr, nullptr, forget_in_child) == 0;
  pid = ::getpid();
  if (forgets_in_child) kept_pid.store(pid, std::memory_order_relaxed);
  return pid;
}

}  // namespace brenvox::shm
