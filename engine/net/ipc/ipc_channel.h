// One end of an IPC connection as its process keeps it, and the message
// kinds and connection-request record that the two ends exchange. Private
// to the protocol's own files.
#pragma once

#include <cstddef>
#include <cstdint>
#include <deque>
#include <vector>

#include "engine/net/ipc/ipc_protocol.h"

namespace brenvox::net::ipc {

enum MessageKind : std::uint8_t {
  kConnectRequest = 1,  // word1 requester's channel, word2 its queue slot, block: the request
  kConnectReply = 2,    // word1 the server's new channel (0 refused), word2 0 or a result code
  kOutOfBandData = 3,   // word1 receiver's channel, word2 length, block: data
  kInBandLast = 4,      // the last or only piece of an in-band message
  kTerminate = 5,
  kNoEffect = 6,
  kKeepAlive = 7,       // resets the receiver's missed checks
  kInBandPiece = 8,     // more pieces follow
};

// The connection request in its block run.
constexpr std::size_t kRequestProtocol = 0;
constexpr std::size_t kRequestName = 1;
constexpr std::size_t kRequestNameBytes = 41;
constexpr std::size_t kRequestOptions = 42;
constexpr std::size_t kRequestOptionsBytes = 161;
constexpr std::uint32_t kConnectRequestBytes = 203;

enum class Transfer : std::uint8_t { sending, posted, idle, failed };
enum class Closing : std::uint8_t { open, by_this_side, by_peer };

struct Operation {
  Transfer state = Transfer::idle;
  std::uintptr_t user_data = 0;
  DriverCompletion completion = nullptr;
  std::uint8_t* buffer = nullptr;        // receive: the caller's buffer
  const std::uint8_t* data = nullptr;    // send: the next byte to send
  std::uint32_t length = 0;              // send: bytes left; receive: buffer size
  std::uint32_t total = 0;               // send: the whole message
};

struct IpcProtocol::Channel {
  std::uint32_t peer_slot = 0;
  int peer_process = -1;
  std::uint8_t protocol = 0;
  std::uint8_t missed_checks = 0;
  DriverHandle own_handle = 0;
  DriverHandle peer_handle = 0;
  Closing closing = Closing::open;
  Operation in_band;
  Operation oob_receive;
  Operation oob_send;
  // Pieces of a split in-band message, and complete messages that arrived
  // before a receive was posted, oldest first.
  std::vector<std::uint8_t> collected;
  std::deque<std::vector<std::uint8_t>> waiting;

  bool failed() const { return in_band.state == Transfer::failed; }
};

}  // namespace brenvox::net::ipc
