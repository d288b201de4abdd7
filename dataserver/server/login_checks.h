// Login checks (catalog connection, user, password hash) on a small pool
// of threads beside the serving loop, so that a slow hash, or a flood of
// them, never holds the loop's other clients. Each client address has a short queue of its own. The
// threads serve first the addresses with the fewest wrong passwords of
// late, and addresses alike in turn, so that a flood of wrong passwords
// delays other addresses' logins by at most the checks already running.
// The loop owns the pool; the threads touch only the checks they are
// given, and tell the loop through wake_fd when one is done.
#pragma once

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <map>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "dataserver/server/login_handler.h"

namespace dataserver {

class LoginChecks {
 public:
  // threads: how many checks run at once; per_address: how many may wait
  // for one client address.
  LoginChecks(std::size_t threads, std::size_t per_address);
  ~LoginChecks();
  LoginChecks(const LoginChecks&) = delete;
  LoginChecks& operator=(const LoginChecks&) = delete;

  // Readable once a check is done; take_wake empties it.
  int wake_fd() const { return wake_fd_; }
  void take_wake();
  // Queues a check for a client of that address; false when the address
  // already has its most checks waiting.
  bool submit(std::uint32_t address, std::shared_ptr<LoginCheck> check);

 private:
  struct Turn {
    std::uint32_t address;
    std::shared_ptr<LoginCheck> check;
  };
  // Wrong passwords of an address; forgotten a while after the last one.
  struct Failures {
    unsigned count = 0;
    std::chrono::steady_clock::time_point last;
  };

  void work();
  // The next check in turn; the caller holds the lock and the queues are
  // not all empty.
  Turn next_in_turn();
  unsigned recent_failures(std::uint32_t address, std::chrono::steady_clock::time_point now);

  std::size_t thread_count_;
  std::size_t per_address_;
  int wake_fd_;
  std::mutex mutex_;
  std::condition_variable ready_;
  bool stopping_ = false;
  std::map<std::uint32_t, std::deque<std::shared_ptr<LoginCheck>>> waiting_;
  std::map<std::uint32_t, Failures> failures_;
  std::uint32_t last_served_ = 0;
  std::vector<std::thread> threads_;  // started at the first check
};

}  // namespace dataserver
