// Whether another thread has really run: a thread that has used some
// processor time and still has not answered is inside the wait under test,
// however busy the machine, where a wall-clock pause shows nothing when the
// thread was never scheduled.
#pragma once

#include <pthread.h>
#include <time.h>

#include <chrono>
#include <thread>

// True once `thread` has used `cpu` of processor time in all; false when it
// has not within 30 seconds.
inline bool ran_for(std::thread& thread, std::chrono::nanoseconds cpu) {
  clockid_t clock{};
  if (pthread_getcpuclockid(thread.native_handle(), &clock) != 0) return false;
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
  while (std::chrono::steady_clock::now() < deadline) {
    timespec used{};
    if (clock_gettime(clock, &used) != 0) return false;
    if (std::chrono::seconds(used.tv_sec) + std::chrono::nanoseconds(used.tv_nsec) >= cpu) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  return false;
}
