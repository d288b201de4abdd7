// A process's wake-up signal: a datagram socket named after the process in
// the user's private runtime folder. Peers set it by sending one byte; its
// descriptor joins the owner's poll beside its other sockets. Each process
// sends from one socket of its own, made at its first wake-up.
#pragma once

#include <sys/types.h>

#include <string>

namespace brenvox::shm {

class SignalSocket {
 public:
  SignalSocket() = default;
  SignalSocket(const SignalSocket&) = delete;
  SignalSocket& operator=(const SignalSocket&) = delete;
  ~SignalSocket() { close(); }

  // Creates the signal of the current process, first removing the signals
  // that killed processes left behind; 0 or an errno.
  int open();
  // Removes the name and closes the socket.
  void close();
  int fd() const { return fd_; }
  // Reads every pending wake-up; true when there was one.
  bool drain();
  // Sleeps until a wake-up is pending, at most ms milliseconds (> 0), and
  // reads that one: a single system call where a poll and a drain take
  // two. True when one was read.
  bool wait(int ms);

 private:
  int fd_ = -1;
  int wait_ms_ = 0;  // the receive time limit the socket holds; 0: none
  pid_t owner_ = 0;
  std::string path_;
};

// Wakes process `pid`; 0 when its signal is set (or already pending), else
// an errno (ENOENT or ECONNREFUSED when it has no signal any more, the
// stale name of an ended process then removed).
int set_process_signal(pid_t pid);

}  // namespace brenvox::shm
