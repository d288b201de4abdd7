// The IPC protocol's transport state, channels, services, connecting and
// lookup.
#include <strings.h>

#include <cstring>

#include "engine/base/error_codes.h"
#include "engine/net/ipc/ipc_channel.h"
#include "engine/net/ipc/server_directory.h"
#include "engine/wire/protocol_errors.h"
#include "platform/clock/clock.h"
#include "platform/shm/own_process.h"

namespace brenvox::net::ipc {

namespace {
// The table grows by 128 entries at a time and must stay below this, so it stops at 65,408 entries
// and every index fits in 16 bits.
constexpr std::size_t kMaxHandles = 65535;
constexpr std::size_t kHandleGrowth = 128;
constexpr int kRetryWaitMs = 10;
constexpr double kReplyPollSeconds = 0.1;
}  // namespace

IpcProtocol::IpcProtocol(SharedSegment& segment) : segment_(segment), blocks_(segment), queue_(segment, blocks_) {
  blocks_.bind_queue(&queue_);
}

IpcProtocol::~IpcProtocol() {
  if (open_count_ > 0) {
    // Dropping the count to one makes the release below the last, whatever number of holders is
    // left.
    open_count_ = 1;
    release();
  }
}

bool IpcProtocol::acquire(bool create) {
  if (open_count_ == 0) {
    // Only the first holder attaches anything; later ones just raise the count. The block area and
    // queue lie in the segment, so it comes first, and a failure undoes the steps already taken in
    // reverse order.
    if (segment_.attach(settings_.segment, create) != 0) return false;
    if (blocks_.attach() != 0) {
      segment_.detach();
      return false;
    }
    if (queue_.attach(&own_slot_) != 0 || signal_.open() != 0) {
      queue_.detach(own_slot_);
      blocks_.detach();
      segment_.detach();
      return false;
    }
    board_.attach(segment_.wake_board());
    // A word a crashed owner of the slot left is no announcement of ours.
    board_.withdraw(own_slot_);
  }
  ++open_count_;
  return true;
}

void IpcProtocol::release() {
  if (open_count_ == 0 || --open_count_ > 0) return;
  shut_down();
}

void IpcProtocol::shut_down() {
  for (std::size_t i = 0; i < handles_.size(); ++i) {
    if (!handles_[i].channel) continue;
    // Channels go before the queue and segment. Peers get no message from here.
    handles_[i].channel->closing = Closing::by_this_side;
    free_channel(handles_[i].channel->own_handle);
  }
  retries_.clear();
  board_.withdraw(own_slot_);
  board_.attach(nullptr);
  queue_.detach(own_slot_);
  blocks_.detach();
  signal_.close();
  // The segment is let go too, so that the last process to stop removes it.
  segment_.detach();
}

IpcProtocol::Channel* IpcProtocol::channel(DriverHandle handle) const {
  // A handle is the table index in the upper part and the generation in the low 16 bits: index 3
  // with generation 7 is 0x30007. A handle kept after its channel was freed fails the generation
  // test, even when the entry is in use again.
  const std::size_t index = handle >> 16;
  const auto generation = static_cast<std::uint16_t>(handle & 0xFFFF);
  if (handle == 0 || index >= handles_.size() || handles_[index].generation != generation) return nullptr;
  return handles_[index].channel.get();
}

DriverHandle IpcProtocol::new_channel(DriverHandle peer_handle, std::uint32_t peer_slot, int protocol) {
  // The first generation is spread by process id, so handles of different processes tend to
  // differ. Process 1 gives 0x9E3779B1, whose upper half is 0x9E37, and its first channel gets
  // 0x9E38.
  if (generation_ == 0) generation_ = static_cast<std::uint16_t>(shm::own_pid() * 2654435761u >> 16);
  std::size_t index = 0;
  while (index < handles_.size() && handles_[index].channel) ++index;
  if (index == handles_.size()) {
    if (handles_.size() + kHandleGrowth > kMaxHandles) return 0;
    handles_.resize(handles_.size() + kHandleGrowth);
  }
  // The peer's process is found through the owner of its queue slot; a slot without a process that
  // can be connected to yields no channel.
  const int peer = processes_.connect(static_cast<pid_t>(queue_.slot_pid(peer_slot)));
  if (peer < 0) return 0;
  // Zero is skipped when the counter wraps, because zero marks a free entry and would let index 0
  // produce the invalid handle 0.
  if (++generation_ == 0) ++generation_;
  auto c = std::make_unique<Channel>();
  c->peer_slot = peer_slot;
  c->peer_process = peer;
  c->protocol = static_cast<std::uint8_t>(protocol);
  c->peer_handle = peer_handle;
  c->own_handle = index << 16 | generation_;
  handles_[index] = HandleEntry{std::move(c), generation_};
  return handles_[index].channel->own_handle;
}

void IpcProtocol::free_channel(DriverHandle handle) {
  Channel* c = channel(handle);
  if (!c) return;
  // The peer's process number is read from the channel, so this must come before the entry is
  // cleared, which destroys the channel.
  processes_.disconnect(c->peer_process);
  remove_retries(handle);
  handles_[handle >> 16] = HandleEntry{};
}

void IpcProtocol::remove_retries(DriverHandle handle) {
  std::erase_if(retries_, [handle](const Retry& r) { return r.handle == handle; });
}

ErrorCode IpcProtocol::publish_service(int protocol, std::uintptr_t user_data, const std::string& name,
                                      const std::string& type, AcceptCallback accept) {
  if (name.empty()) return err::kInvalidServerName;
  // The directory's name field holds 31 characters; a longer name would be
  // published cut short, under a name nobody asks for.
  if (name.size() > kMaxServiceName || name.size() >= kEntryNameBytes) return err::kPublishedNameTooLong;
  if (protocol < 0 || protocol >= kServiceSlots) return err::kPublishFailed;
  // All services and client channels together hold the transport once. Whoever finds neither
  // acquires it, and on failure only that caller may release it.
  const bool first_holder = !publishing() && client_channels_ == 0;
  if (first_holder && !acquire(true)) return err::kResourcesUnavailable;
  Service& s = services_[protocol];
  if (s.entry == 0) {
    s.entry = directory_publish(segment_, name, type, protocol);
  } else {
    // A protocol number that already has an entry is renamed in place instead of getting a second
    // entry.
    DirectoryChange change;
    change.name = &name;
    change.type = &type;
    if (!directory_update(segment_, s.entry, change)) s.entry = 0;
  }
  if (s.entry == 0) {
    if (first_holder) release();
    return err::kPublishFailed;
  }
  // Clients post their requests to the slot recorded here; access_service treats an entry with
  // kNoQueueSlot as not published.
  DirectoryChange slot;
  slot.queue_slot = &own_slot_;
  directory_update(segment_, s.entry, slot);
  s.user_data = user_data;
  s.accept = accept;
  ++services_published_;
  return 0;
}

void IpcProtocol::terminate_service(int protocol) {
  if (protocol < 0 || protocol >= kServiceSlots || services_[protocol].entry == 0) return;
  // The entry goes first, so that no new client finds the service while its channels are being
  // freed.
  directory_remove(segment_, services_[protocol].entry);
  services_[protocol] = Service{};
  --services_published_;
  for (std::size_t i = 0; i < handles_.size(); ++i) {
    Channel* c = handles_[i].channel.get();
    if (!c || c->protocol != protocol) continue;
    c->closing = Closing::by_this_side;
    free_channel(c->own_handle);
    --client_channels_;
  }
  if (client_channels_ < 0) client_channels_ = 0;
  if (!publishing()) release();
}

ErrorCode IpcProtocol::access_service(int protocol, DriverHandle* handle, const std::string& name,
                                     const std::string& type, const std::string& connection_string) {
  *handle = 0;
  if (name.empty()) return err::kInvalidServerName;
  if (name.size() > kMaxServiceName) return err::kPublishedNameTooLong;
  const bool holds_state = publishing() || client_channels_ > 0;
  // Without creating: a client has nothing to find in a segment that no server has set up.
  if (!holds_state && !acquire(false)) return err::kNotPublished;
  // Undoes a failed attempt: frees the channel if there is one, releases the transport only if
  // this call acquired it, and clears the caller's handle.
  auto give_up = [&](DriverHandle h, ErrorCode result) {
    if (h) {
      if (Channel* c = channel(h)) c->closing = Closing::by_this_side;
      free_channel(h);
    }
    if (!holds_state) release();
    *handle = 0;
    return result;
  };
  DirectoryEntry entry;
  const int number = directory_find_number(segment_, name, type, protocol);
  if (number == 0 || !directory_query(segment_, number, &entry) || entry.queue_slot == kNoQueueSlot)
    return give_up(0, err::kNotPublished);
  // The peer's handle is still unknown and stays 0 until the reply brings it. The channel must
  // exist already, since the request carries its handle for the server to answer to.
  const DriverHandle own = new_channel(0, entry.queue_slot, protocol);
  if (own == 0) return give_up(0, err::kOutOfMemory);
  *handle = own;

  // Every wait of the attempt shares one limit.
  const std::uint32_t deadline = clock_tick() + settings_.wait_limit_ms;
  int run = kNoBlock;
  while ((run = blocks_.alloc(kConnectRequestBytes)) == kNoBlock) {
    if (tick_reached(clock_tick(), deadline)) return give_up(own, err::kCouldNotConnect);
    wait_for_signal(kRetryWaitMs);
  }
  std::uint8_t* request = blocks_.block_address(run);
  // Clearing the run ends both texts with a zero byte. A name of 40 characters fills bytes 1 to 40
  // and leaves byte 41 zero; the options start at 42, hold at most 160 characters and leave byte
  // 202 zero, which makes 203 bytes. Longer options are cut.
  std::memset(request, 0, kConnectRequestBytes);
  request[kRequestProtocol] = static_cast<std::uint8_t>(protocol);
  std::memcpy(request + kRequestName, name.data(), name.size());
  std::memcpy(request + kRequestOptions, connection_string.data(),
              std::min(connection_string.size(), kMaxConnectionString));
  // Cleared before the request goes out, as a mark left by an earlier attempt would end the wait
  // below at once.
  reply_arrived_ = false;
  int posted = kQueueFull;
  // Only a full queue is worth another try; any other failure ends the loop, as does the shared
  // limit.
  while ((posted = queue_.post(entry.queue_slot, static_cast<std::uint32_t>(own), kConnectRequest, run, own_slot_)) ==
             kQueueFull &&
         !tick_reached(clock_tick(), deadline))
    wait_for_signal(kRetryWaitMs);
  // A request that was not posted leaves the run with this process. Once posted, the run belongs
  // to the message, so it is not freed here even when waking the server fails.
  if (posted != kQueuePosted) blocks_.free_run(run, kConnectRequestBytes);
  if (posted != kQueuePosted || !wake_peer(*channel(own)))
    return give_up(own, err::kCouldNotConnect);

  // Counted before the wait, since poll can run callbacks that call back in and judge by this
  // count whether the transport is held.
  ++client_channels_;
  while (!reply_arrived_ && !tick_reached(clock_tick(), deadline)) poll(kReplyPollSeconds);
  // No reply within the limit is a failed connection; a reply with a nonzero result is passed to
  // the caller as the server's reason.
  if (!reply_arrived_ || reply_result_ != 0) {
    --client_channels_;
    return give_up(own, reply_arrived_ ? reply_result_ : err::kCouldNotConnect);
  }
  channel(own)->peer_handle = reply_handle_;
  return 0;
}

ErrorCode IpcProtocol::terminate_channel(DriverHandle handle) {
  Channel* c = channel(handle);
  if (!c) return err::kInvalidProtocolId;
  // Sends still waiting for room are dropped, so that none of them follows the terminate.
  remove_retries(handle);
  send_message(handle, kTerminate);
  if (c->closing == Closing::open) {
    // Kept until the peer's own terminate arrives.
    c->closing = Closing::by_this_side;
  } else {
    // The closing was already under way, so there is no further terminate to wait for.
    free_channel(handle);
  }
  if (!publishing()) {
    // When the last client channel ends and this was the last hold, the release also frees
    // channels still waiting for the peer's terminate.
    if (--client_channels_ <= 0) {
      client_channels_ = 0;
      release();
    }
  }
  return 0;
}

void IpcProtocol::lookup_services(int protocol, std::uintptr_t user_data, const std::string& name_filter,
                                  const std::string& type_filter, std::uint32_t timeout_10ms,
                                  LookupCallback callback) {
  // One lookup runs at a time; the callback of the running one hears its end before the new one
  // takes its place.
  if (lookup_.next != 0) end_lookup();
  // Entries are numbered from 1, because 0 means no lookup. The time-out is kept in milliseconds:
  // 50 units become 500 ms.
  lookup_ = Lookup{1, protocol, name_filter, type_filter, clock_tick(), timeout_10ms * 10, user_data, callback};
}

void IpcProtocol::end_lookup() {
  // The lookup is copied and marked ended before the callback runs, so a callback that starts a
  // new lookup neither ends this one twice nor has its own cleared.
  const Lookup ended = lookup_;
  lookup_.next = 0;
  if (ended.callback) ended.callback(ended.user_data, nullptr, nullptr);
}

void IpcProtocol::lookup_step() {
  if (lookup_.next == 0) return;
  if (lookup_.timeout_ms != 0 && tick_reached(clock_tick(), lookup_.start_tick + lookup_.timeout_ms))
    return end_lookup();
  // The transport is held for this one read only, so a lookup works in a process that has no
  // service or channel and does not keep the segment attached between polls. A missing segment
  // ends the lookup.
  if (!acquire(false)) return end_lookup();
  std::string name, type;
  const bool more = directory_read(segment_, lookup_.next, lookup_.protocol, &name, &type);
  release();
  if (!more) return end_lookup();
  // Advanced before the filters and the callback, so an entry that is passed over is not read
  // again.
  ++lookup_.next;
  if (name.empty()) return;
  // Filters ignore case, and an empty one matches everything. A mismatch still uses up this step;
  // the next entry waits for the next call.
  if (!lookup_.name_filter.empty() && strcasecmp(lookup_.name_filter.c_str(), name.c_str()) != 0) return;
  if (!lookup_.type_filter.empty() && strcasecmp(lookup_.type_filter.c_str(), type.c_str()) != 0) return;
  if (lookup_.callback) lookup_.callback(lookup_.user_data, name.c_str(), type.c_str());
}

IpcProtocol& process_ipc_protocol() {
  // Created on first use and bound to the process's one segment, so all callers share the same
  // channels and counts.
  static IpcProtocol protocol(process_segment());
  return protocol;
}

}  // namespace brenvox::net::ipc
