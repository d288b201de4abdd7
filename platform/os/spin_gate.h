// Whether a wait should look without sleeping before it sleeps. A spin pays
// only when the peer answers within it and a processor is free to spin on:
// under load, every waiting session that spins keeps a processor from the
// work it waits for.
#pragma once

namespace brenvox {

class SpinGate {
 public:
  virtual ~SpinGate() = default;
  // Whether this wait may spin.
  virtual bool open() = 0;
  // What the spin that open() allowed found: paid when something became
  // ready before its deadline.
  virtual void spun(bool paid) = 0;
};

// The outcomes of a thread's recent spins. A miss or two are taken as they
// come; after that it tries again only after a number of waits without a
// spin that doubles with each further miss. A spin that pays opens it.
class SpinHistory {
 public:
  bool worth_trying();
  void record(bool paid);

 private:
  int misses_ = 0;
  int waits_without_ = 0;
};

// True while fewer threads are ready to run than the processors this
// process may use, so a spinning thread takes no processor another needs;
// looked up at most every few milliseconds.
bool processor_to_spare();

// The gate each thread's waits use: its own spin history and the load.
SpinGate& thread_spin_gate();

}  // namespace brenvox
