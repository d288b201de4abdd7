// The password-check pool and its turns between addresses.
#include "dataserver/server/login_checks.h"

#include <sys/eventfd.h>
#include <unistd.h>

namespace dataserver {
namespace {

// How long an address's wrong passwords count against it.
constexpr std::chrono::seconds kFailureMemory{60};

}  // namespace

// Zeros are raised to 1: without a thread no check would ever run, and with no room per address
// every submit would be refused.
LoginChecks::LoginChecks(std::size_t threads, std::size_t per_address)
    : thread_count_(threads == 0 ? 1 : threads),
      per_address_(per_address == 0 ? 1 : per_address),
      wake_fd_(eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC)) {}

LoginChecks::~LoginChecks() {
  {
    // Set under the lock, so that a worker between testing its condition and going to sleep can't
    // miss the notification.
    std::lock_guard lock(mutex_);
    stopping_ = true;
  }
  ready_.notify_all();
  // Waits for checks that are running; queued ones are dropped. The descriptor is closed only
  // afterwards, as workers write to it.
  for (std::thread& t : threads_) t.join();
  if (wake_fd_ >= 0) ::close(wake_fd_);
}

void LoginChecks::take_wake() {
  // One read returns the whole count and resets it to 0, so a single wake may stand for several
  // finished checks.
  std::uint64_t count;
  [[maybe_unused]] const ssize_t n = ::read(wake_fd_, &count, sizeof count);
}

bool LoginChecks::submit(std::uint32_t address, std::shared_ptr<LoginCheck> check) {
  {
    std::lock_guard lock(mutex_);
    const auto now = std::chrono::steady_clock::now();
    std::erase_if(failures_, [now](const auto& f) { return now - f.second.last > kFailureMemory; });
    auto& queue = waiting_[address];
    // per_address_ is at least 1, so a queue just made by the lookup above is never left empty,
    // and next_in_turn() can rely on each queue having a front.
    if (queue.size() >= per_address_) return false;
    queue.push_back(std::move(check));
    while (threads_.size() < thread_count_) threads_.emplace_back([this] { work(); });
  }
  ready_.notify_one();
  return true;
}

unsigned LoginChecks::recent_failures(std::uint32_t address, std::chrono::steady_clock::time_point now) {
  const auto f = failures_.find(address);
  return f == failures_.end() || now - f->second.last > kFailureMemory ? 0 : f->second.count;
}

LoginChecks::Turn LoginChecks::next_in_turn() {
  // Round the map from the address after the one served last, the first
  // of those with the fewest recent failures.
  const auto now = std::chrono::steady_clock::now();
  // With addresses 5, 9 and 12 waiting and 9 served last, the round goes 12, 5, 9.
  auto start = waiting_.upper_bound(last_served_);
  if (start == waiting_.end()) start = waiting_.begin();
  auto best = start;
  unsigned fewest = recent_failures(best->first, now);
  auto at = start;
  for (std::size_t n = 1; n < waiting_.size() && fewest > 0; ++n) {
    if (++at == waiting_.end()) at = waiting_.begin();
    // Strictly fewer, so a tie stays with the address met first.
    if (const unsigned f = recent_failures(at->first, now); f < fewest) {
      fewest = f;
      best = at;
    }
  }
  last_served_ = best->first;
  Turn turn{best->first, std::move(best->second.front())};
  best->second.pop_front();
  if (best->second.empty()) waiting_.erase(best);
  return turn;
}

void LoginChecks::work() {
  for (;;) {
    Turn turn;
    {
      std::unique_lock lock(mutex_);
      ready_.wait(lock, [this] { return stopping_ || !waiting_.empty(); });
      if (stopping_) return;
      turn = next_in_turn();
    }
    // Runs without the lock, so that checks go on side by side and submit() isn't held up.
    turn.check->run();
    if (!turn.check->failed() && turn.check->granted_user().empty()) {
      std::lock_guard lock(mutex_);
      Failures& f = failures_[turn.address];
      // An expired count reads as 0, so the new one starts at 1.
      f.count = recent_failures(turn.address, std::chrono::steady_clock::now()) + 1;
      f.last = std::chrono::steady_clock::now();
    }
    const std::uint64_t one = 1;
    [[maybe_unused]] const ssize_t n = ::write(wake_fd_, &one, sizeof one);
  }
}

}  // namespace dataserver
