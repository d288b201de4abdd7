// The IPC protocol over the shared segment: a server publishes a named
// service in the directory; a client connects to it, and each connection is
// a pair of channels, one per process, that exchange in-band messages
// (requests and replies, strictly alternating) and out-of-band notices as
// block runs named by queue messages. poll() is the protocol's only active
// part: it drains this process's queue, serves connection requests,
// advances a lookup, retries sends that found no room, and notices peers
// that ended. Everything runs on the caller's thread; completions run
// inside send, receive and poll, and may call back in (except poll, whose
// nested calls return at once). One IpcProtocol per process uses the
// process's segment.
#pragma once

#include <cstdint>
#include <deque>
#include <memory>
#include <string>
#include <vector>

#include "engine/base/error_codes.h"
#include "engine/net/ipc/block_area.h"
#include "engine/net/ipc/message_queue.h"
#include "engine/net/ipc/process_table.h"
#include "engine/net/ipc/shared_segment.h"
#include "engine/net/ipc/wake_board.h"
#include "engine/net/protocol_descriptor.h"
#include "platform/os/spinning_poll.h"
#include "platform/shm/signal_socket.h"

namespace brenvox::net::ipc {

// Service names travel in 40 characters; the directory holds 31.
constexpr std::size_t kMaxServiceName = 40;
constexpr std::size_t kMaxConnectionString = 160;
constexpr int kServiceSlots = 11;  // protocol numbers 0..10

struct IpcSettings {
  SegmentSettings segment;
  // The longest a connection attempt waits, in all, for blocks, queue room
  // and the server's reply.
  std::uint32_t wait_limit_ms = 30000;
  // A peer silent for a whole period is asked whether it still runs; it is
  // found ended by the second check.
  std::uint32_t dead_check_period_s = 60;
};

// What a caller whose own wait watches the signal saw of it.
enum class SignalSeen { unknown, set, unset };

// Called for each accepted connection with the new channel's handle.
using AcceptCallback = void (*)(DriverHandle channel, std::uintptr_t user_data);
// Called for each published service that a lookup finds, then once with
// null names at its end.
using LookupCallback = void (*)(std::uintptr_t user_data, const char* name, const char* type);

class IpcProtocol {
 public:
  explicit IpcProtocol(SharedSegment& segment);
  ~IpcProtocol();
  IpcProtocol(const IpcProtocol&) = delete;
  IpcProtocol& operator=(const IpcProtocol&) = delete;

  IpcSettings& settings() { return settings_; }

  ErrorCode publish_service(int protocol, std::uintptr_t user_data, const std::string& name, const std::string& type,
                           AcceptCallback accept);
  void terminate_service(int protocol);
  ErrorCode access_service(int protocol, DriverHandle* channel, const std::string& name, const std::string& type,
                          const std::string& connection_string);
  ErrorCode terminate_channel(DriverHandle channel);
  ErrorCode send_data(DriverHandle channel, std::uintptr_t user_data, const std::uint8_t* buffer,
                     std::uint32_t length, DriverCompletion completion, bool out_of_band);
  ErrorCode receive_data(DriverHandle channel, std::uintptr_t user_data, std::uint8_t* buffer, std::uint32_t size,
                        DriverCompletion completion, bool out_of_band);
  // Starts a lookup (ending a running one); timeout_10ms 0 = none.
  void lookup_services(int protocol, std::uintptr_t user_data, const std::string& name_filter,
                       const std::string& type_filter, std::uint32_t timeout_10ms, LookupCallback callback);
  // Messages handled; with seconds > 0 and none handled, waits that long
  // for this process's signal. A caller that watches signal_fd() in its own
  // wait says what it saw there, and watches it again in its next wait.
  int poll(double seconds, SignalSeen seen = SignalSeen::unknown);
  // Readable when a peer has signalled this process; -1 while the
  // transport is not in use.
  int signal_fd() const { return signal_.fd(); }
  // For a wait that spins before it sleeps: this process's queue, standing
  // for signal_fd(). While the spin looks, peers post without waking.
  SpinLook* queue_look() { return &queue_look_; }
  bool in_use() const { return open_count_ > 0; }

 private:
  struct Channel;
  class QueueLook final : public SpinLook {
   public:
    explicit QueueLook(IpcProtocol& protocol) : protocol_(protocol) {}
    int fd() const override { return protocol_.signal_fd(); }
    void announce(SpinClock::time_point until) override;
    void withdraw() override;
    bool ready() const override;
    int wait_taking(int timeout_ms) override;

   private:
    IpcProtocol& protocol_;
  };
  struct Retry {
    std::uint8_t kind;
    DriverHandle handle;
  };
  struct Lookup {
    int next = 0;  // 0 = none running
    int protocol = 0;
    std::string name_filter, type_filter;
    std::uint32_t start_tick = 0, timeout_ms = 0;
    std::uintptr_t user_data = 0;
    LookupCallback callback = nullptr;
  };
  struct Service {
    int entry = 0;
    std::uintptr_t user_data = 0;
    AcceptCallback accept = nullptr;
  };

  // Transport state: segment, block area, queue slot, own signal.
  bool acquire(bool create);
  void release();
  void shut_down();

  Channel* channel(DriverHandle handle) const;
  DriverHandle new_channel(DriverHandle peer_handle, std::uint32_t peer_slot, int protocol);
  void free_channel(DriverHandle handle);
  void fail_channel(DriverHandle handle, ErrorCode result);
  void remove_retries(DriverHandle handle);
  bool post_to_peer(const Channel& c, std::uint8_t kind, int block, std::uint32_t word2);
  // After a post: true when the peer was woken or is looking already, or
  // when waking failed but it still runs.
  bool wake_peer(const Channel& c);
  // True when finished (completed, or nothing to do); false to retry.
  bool send_message(DriverHandle handle, std::uint8_t kind);
  void retry_pass();
  void lookup_step();
  void end_lookup();
  void check_dead_peers();
  void handle_message(const QueuedMessage& m);
  void on_connect_request(const QueuedMessage& m);
  void on_out_of_band(Channel& c, const QueuedMessage& m);
  void on_in_band(Channel& c, const QueuedMessage& m);
  // Copies a received run out and frees it; false when it is not a run of
  // the area.
  bool take_run(const QueuedMessage& m, std::vector<std::uint8_t>* out);
  void free_run(const QueuedMessage& m);
  bool wait_for_signal(int ms);
  bool publishing() const { return services_published_ > 0; }

  SharedSegment& segment_;
  BlockArea blocks_;
  MessageQueue queue_;
  ProcessTable processes_;
  shm::SignalSocket signal_;
  WakeBoard board_;
  QueueLook queue_look_{*this};
  IpcSettings settings_;

  int open_count_ = 0;
  std::uint32_t own_slot_ = 0;
  int services_published_ = 0;
  int client_channels_ = 0;
  Service services_[kServiceSlots];

  struct HandleEntry {
    std::unique_ptr<Channel> channel;
    std::uint16_t generation = 0;
  };
  std::vector<HandleEntry> handles_;
  std::uint16_t generation_ = 0;
  std::deque<Retry> retries_;
  Lookup lookup_;

  bool reply_arrived_ = false;
  ErrorCode reply_result_ = 0;
  DriverHandle reply_handle_ = 0;
  bool polling_ = false;
  bool queue_was_empty_ = false;
  // A wait took a wake-up since the last poll, which then reads no more.
  bool wake_taken_ = false;
  std::uint32_t next_dead_check_ = 0;
};

// The protocol of this process's transport.
IpcProtocol& process_ipc_protocol();

}  // namespace brenvox::net::ipc
