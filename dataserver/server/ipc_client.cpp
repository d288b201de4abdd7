// A client channel of the shared-memory transport.
#include "dataserver/server/ipc_client.h"

#include "dataserver/server/server_context.h"
#include "engine/base/error_codes.h"
#include "engine/wire/message_header.h"
#include "engine/wire/oob_message.h"
#include "platform/clock/clock.h"

namespace dataserver {

using brenvox::net::DriverHandle;

// Queued messages leave through pump(), which moves the front one into its stream's in-flight
// buffer and, once in-band sending is idle, posts the next in-band receive. The static callbacks
// get the object's address back as `self`, so the client must stay at one address while its
// channel lives. They clear the flags, pass received bytes to connection_ and record trouble in
// broken_, but they don't pump: the owner has to call pump() again after each poll and drop the
// client once finished() is true.
IpcClient::IpcClient(ServerContext& server, brenvox::net::ipc::IpcProtocol& protocol, DriverHandle channel)
    : protocol_(protocol),
      channel_(channel),
      receive_buffer_(new std::uint8_t[server.settings().max_message_bytes]),
      receive_size_(static_cast<std::uint32_t>(server.settings().max_message_bytes)),
      oob_buffer_(brenvox::wire::kOobBufferBytes - brenvox::wire::kMessageTransportBytes),
      login_deadline_(brenvox::clock_tick() + static_cast<std::uint32_t>(server.settings().login_wait_ms)),
      connection_(server, *this, brenvox::err::kCategorySharedMemory) {}

// The body runs before the members are destroyed, so the channel ends while the buffers lent to
// the protocol still exist.
IpcClient::~IpcClient() { protocol_.terminate_channel(channel_); }

void IpcClient::start(brenvox::ErrorCode refuse) {
  if (refuse) {
    // Keeps pump() from posting an in-band receive and lets finished() turn true as soon as the
    // refusal has left.
    refused_ = true;
    send(Stream::in_band, acceptance_refusal(brenvox::err::kCategorySharedMemory, refuse));
  } else {
    connection_.accept();
  }
  if (protocol_.receive_data(channel_, reinterpret_cast<std::uintptr_t>(this), oob_buffer_.data(),
                             static_cast<std::uint32_t>(oob_buffer_.size()), oob_received, true) != 0)
    broken_ = true;
  pump();
}

void IpcClient::send(Stream stream, std::vector<std::uint8_t> message) {
  out_.push_back(Outgoing{stream, std::move(message)});
}

void IpcClient::pump() {
  while (!broken_ && !out_.empty()) {
    Outgoing& next = out_.front();
    const bool oob = next.stream == Stream::out_of_band;
    // Only the front message is considered, so a blocked one holds back those behind it, even on
    // the other stream.
    if (oob ? oob_sending_ : (in_band_sending_ || receive_posted_)) return;
    std::vector<std::uint8_t>& flight = oob ? oob_in_flight_ : in_band_in_flight_;
    flight = std::move(next.bytes);
    out_.pop_front();
    (oob ? oob_sending_ : in_band_sending_) = true;
    // The sending flag is already up here, so a callback that runs inside the call can clear it;
    // raised afterwards, it would stay up and block the stream.
    const brenvox::ErrorCode rc = protocol_.send_data(channel_, reinterpret_cast<std::uintptr_t>(this), flight.data(),
                                            static_cast<std::uint32_t>(flight.size()), oob ? oob_sent : sent, oob);
    if (rc != 0) broken_ = true;
  }
  if (broken_ || refused_ || in_band_sending_ || receive_posted_ || connection_.waiting() || connection_.finished())
    return;
  receive_posted_ = true;
  if (protocol_.receive_data(channel_, reinterpret_cast<std::uintptr_t>(this), receive_buffer_.get(), receive_size_,
                             received, false) != 0)
    broken_ = true;
}

bool IpcClient::finished() const {
  if (broken_) return true;
  // Destroying the client ends its channel, so a last reply must be out first.
  return (refused_ || connection_.finished()) && !sending();
}

void IpcClient::sent(DriverHandle, std::uintptr_t self, std::uint32_t, brenvox::ErrorCode status) {
  auto* c = reinterpret_cast<IpcClient*>(self);
  c->in_band_sending_ = false;
  if (status) c->broken_ = true;
}

void IpcClient::oob_sent(DriverHandle, std::uintptr_t self, std::uint32_t, brenvox::ErrorCode status) {
  auto* c = reinterpret_cast<IpcClient*>(self);
  c->oob_sending_ = false;
  if (status) c->broken_ = true;
}

void IpcClient::received(DriverHandle, std::uintptr_t self, std::uint32_t length, brenvox::ErrorCode status) {
  auto* c = reinterpret_cast<IpcClient*>(self);
  c->receive_posted_ = false;
  if (status || !c->connection_.receive(Stream::in_band, {c->receive_buffer_.get(), length})) c->broken_ = true;
}

void IpcClient::oob_received(DriverHandle, std::uintptr_t self, std::uint32_t length, brenvox::ErrorCode status) {
  auto* c = reinterpret_cast<IpcClient*>(self);
  if (status || !c->connection_.receive(Stream::out_of_band, {c->oob_buffer_.data(), length})) c->broken_ = true;
}

}  // namespace dataserver
