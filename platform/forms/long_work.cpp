// The worker thread and the painting loop that waits for it.
#include "platform/forms/long_work.h"

#include <chrono>
#include <condition_variable>
#include <exception>
#include <mutex>
#include <thread>

namespace brenvox::forms {

namespace {
// How often the window is brought up to date while the work runs.
constexpr std::chrono::milliseconds kPaintPeriod{30};
}  // namespace

void run_keeping_windows_painted(Application& app, const std::function<void()>& work) {
  std::mutex guard;
  std::condition_variable finished;
  bool done = false;
  std::exception_ptr failure;
  std::thread worker([&] {
    try {
      work();
    } catch (...) {
      failure = std::current_exception();
    }
    std::lock_guard lock(guard);
    done = true;
    finished.notify_one();
  });
  std::unique_lock lock(guard);
  while (!done) {
    lock.unlock();
    app.do_events();
    lock.lock();
    finished.wait_for(lock, kPaintPeriod, [&] { return done; });
  }
  lock.unlock();
  worker.join();
  if (failure) std::rethrow_exception(failure);
}

}  // namespace brenvox::forms
