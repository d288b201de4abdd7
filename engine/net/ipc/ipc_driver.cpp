// The ipc driver's slots and settings.
#include "engine/net/ipc/ipc_driver.h"

#include <cstdlib>
#include <cstring>

#include "engine/base/error_codes.h"
#include "engine/base/names.h"
#include "engine/envstore/env_store.h"
#include "engine/net/brand_table.h"
#include "engine/net/ipc/ipc_protocol.h"
#include "engine/net/protocol_numbers.h"
#include "engine/net/socket_wait.h"
#include "engine/session/engine_state.h"
#include "engine/wire/message_header.h"

namespace brenvox::net {
namespace {

using ipc::process_ipc_protocol;

// Items of the global store.
constexpr std::int16_t kItemSegmentBase = 600;
// SegmentSettings supplies the defaults for items 600 to 602; read_settings replaces them.
constexpr std::int16_t kItemLayoutVersion = 601;
constexpr std::int16_t kItemQueueExpiry = 602;
constexpr std::size_t kMaxBrandOption = 32;
// Used when the connect options carry no \b option, so a plain connect looks for services of this
// brand.
constexpr const char* kDefaultBrand = "Quorvant";

// Keeps the socket wait watching this process's signal while it exists.
void sync_signal_watch() {
  // The descriptor changes when the transport opens or closes, so the functions below that can
  // cause either call this afterwards. Equal numbers mean nothing changed; otherwise the old
  // descriptor is dropped before the new one is added. The remembered number is needed because the
  // protocol may already answer -1.
  const int fd = process_ipc_protocol().signal_fd();
  int& watched = engine().ipc_watched_fd;
  if (fd == watched) return;
  if (watched >= 0) socket_unwatch(watched, true, false);
  if (fd >= 0) socket_watch(fd, true, false);
  // The queue look stands for the signal descriptor in a spinning wait, so it is installed and
  // removed together with it.
  socket_watch_look(fd >= 0 ? process_ipc_protocol().queue_look() : nullptr);
  watched = fd;
}

void read_settings() {
  ipc::SegmentSettings& s = process_ipc_protocol().settings().segment;
  // The store is opened here only when genv_name() is empty, and `opened` makes sure that just
  // such an opening is closed again at the end.
  const bool opened = *genv_name() == '\0' && genv_open(false, std::malloc, std::free) == 0;
  char base[ipc::kMaxMappingName + 1] = {};
  // An empty stored base name counts as unset and leaves the current one in place.
  if (genv_get_text(kItemSegmentBase, base, sizeof base) == 0 && base[0]) s.base_name = base;
  s.layout_version = static_cast<int>(genv_get_number(kItemLayoutVersion, s.layout_version));
  s.queue_expiry_s = static_cast<std::uint32_t>(genv_get_number(kItemQueueExpiry, s.queue_expiry_s));
  if (opened) genv_close();
}

// The transport area at the front of a buffer is not carried.
void skip_transport_area(std::uint8_t*& buffer, std::uint32_t& size, unsigned& flags) {
  // The area counts in the caller's size, so pointer and size move by the same amount and the end
  // of the buffer stays where it was.
  if (!(flags & kChannelTransportArea)) return;
  buffer += wire::kMessageTransportBytes;
  size -= static_cast<std::uint32_t>(wire::kMessageTransportBytes);
  // The callers pass `flags != 0` on as the out-of-band mark, so leaving this bit set would turn
  // an in-band message into an out-of-band one.
  flags &= ~kChannelTransportArea;
}

int ipc_poll() {
  const int handled = process_ipc_protocol().poll(0);
  sync_signal_watch();
  return handled;
}

ErrorCode ipc_access(DriverHandle* channel, const char* address, const char* options) {
  // Room for 41 characters and the terminator, one more than a name may have, so that a name over
  // the limit can be noticed and refused.
  char value[ipc::kMaxServiceName + 2] = {};
  std::string name = address ? address : "";
  // An \n option overrides the address; without either, the name stays empty and access_service
  // refuses it.
  if (options && get_backslash_option(options, 'n', 0, sizeof value, value)) {
    if (std::strlen(value) > ipc::kMaxServiceName) return err::kPublishedNameTooLong;
    name = value;
  }
  std::string brand = kDefaultBrand;
  char brand_value[kMaxBrandOption + 2] = {};
  if (options && get_backslash_option(options, 'b', 0, sizeof brand_value, brand_value)) {
    if (std::strlen(brand_value) > kMaxBrandOption) return err::kInvalidConnectOptions;
    brand = brand_value;
  }
  // The brand travels as its service type, which the directory search uses together with the name
  // and protocol number.
  const ErrorCode rc = process_ipc_protocol().access_service(kProtocolIpc, channel, name,
                                                            brand_service_type(brand.c_str()), options ? options : "");
  sync_signal_watch();
  return rc;
}

ErrorCode ipc_terminate(DriverHandle channel) {
  // Ending the last channel of a process that publishes nothing closes the transport and its
  // signal, so the socket wait must drop the descriptor straight after.
  const ErrorCode rc = process_ipc_protocol().terminate_channel(channel);
  sync_signal_watch();
  return rc;
}

ErrorCode ipc_send(DriverHandle channel, std::uintptr_t context, std::uint8_t* buffer, std::uint32_t length,
                  DriverCompletion completion, unsigned flags) {
  skip_transport_area(buffer, length, flags);
  return process_ipc_protocol().send_data(channel, context, buffer, length, completion, flags != 0);
}

ErrorCode ipc_receive(DriverHandle channel, std::uintptr_t context, std::uint8_t* buffer, std::uint32_t size,
                     DriverCompletion completion, unsigned flags) {
  skip_transport_area(buffer, size, flags);
  return process_ipc_protocol().receive_data(channel, context, buffer, size, completion, flags != 0);
}

// Its address is the lookup's user data, so it has to outlive the lookup.
struct BrowseState {
  std::vector<BrowsedServer> found;
  bool done = false;
};

void browse_found(std::uintptr_t user_data, const char* name, const char* type) {
  auto* state = reinterpret_cast<BrowseState*>(user_data);
  if (!name) {
    state->done = true;
    return;
  }
  // A service type that belongs to no known brand is shown as it stands.
  const BrandRecord* brand = brand_record_by_service_type(type);
  state->found.push_back({name, brand ? brand->name : type});
}

}  // namespace

void fill_ipc_descriptor(ProtocolDescriptor* d) {
  std::strcpy(d->name, "ipc");
  d->protocol_number = kProtocolIpc;
  d->poll = ipc_poll;
  d->access_service = ipc_access;
  d->terminate_channel = ipc_terminate;
  d->send_data = ipc_send;
  d->receive_data = ipc_receive;
  read_settings();
}

std::vector<BrowsedServer> ipc_browse_servers(std::int32_t protocol_number, std::uint32_t timeout_10ms,
                                              const std::string& brand) {
  BrowseState state;
  ipc::IpcProtocol& protocol = process_ipc_protocol();
  // Settings take effect when the segment is attached, so they are read afresh only while the
  // transport is not in use.
  if (!protocol.in_use()) read_settings();
  const std::string type_filter = brand.empty() ? "" : brand_service_type(brand.c_str());
  protocol.lookup_services(protocol_number, reinterpret_cast<std::uintptr_t>(&state), "", type_filter, timeout_10ms,
                           browse_found);
  // Each poll reads one directory entry; the lookup ends after the last.
  // A poll already running further up reads none, so the rounds are bounded.
  for (int round = 0; !state.done && round <= ipc::kDirectoryEntries + 1; ++round) protocol.poll(0);
  // Starting another lookup ends the unfinished one, which calls browse_found a last time while
  // `state` still exists. The replacement has no callback, so later polls step through it without
  // touching this stack frame.
  if (!state.done) protocol.lookup_services(protocol_number, 0, "", "", 0, nullptr);
  return state.found;
}

}  // namespace brenvox::net
