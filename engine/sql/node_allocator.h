// Where the optimizer's nodes come from. Every node constructor asks the
// allocator of the optimizer run it belongs to; the gate lets a run (or a
// test) refuse nodes, and any refused or failed allocation gives null, which
// the callers turn into "Failed to allocate memory in optimizer".
#pragma once

#include <cstddef>
#include <functional>
#include <memory>
#include <new>

namespace brenvox::sql {

class NodeAllocator {
 public:
  // Returns false to refuse the next node; an empty gate allows all.
  using Gate = std::function<bool()>;

  void set_gate(Gate gate) { gate_ = std::move(gate); }

  template <typename Node>
  std::unique_ptr<Node> make() {
    if (gate_ && !gate_()) return nullptr;
    return std::unique_ptr<Node>(new (std::nothrow) Node());
  }

 private:
  Gate gate_;
};

}  // namespace brenvox::sql
