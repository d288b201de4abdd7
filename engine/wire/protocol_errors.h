// Error codes of the communication with dataservers, shared by the engine's
// net layer and the dataserver. Texts live in the engine's message table.
#pragma once

#include <cstdint>

namespace brenvox::wire {

using WireCode = std::int16_t;
// Status word: a code in the low half, a category or second code in the high.
using StatusWord = std::uint32_t;

constexpr StatusWord make_status_word(WireCode high, WireCode low) {
  return static_cast<StatusWord>(static_cast<std::uint16_t>(high)) << 16 | static_cast<std::uint16_t>(low);
}
constexpr WireCode status_code(StatusWord w) { return static_cast<WireCode>(w & 0xFFFF); }
constexpr WireCode status_high(StatusWord w) { return static_cast<WireCode>(w >> 16); }

namespace code {
// Session creation and login.
constexpr WireCode kHostNameRequired = -12218;
constexpr WireCode kUserNameRequired = -12219;
constexpr WireCode kNameOrPasswordTooLong = -12222;
constexpr WireCode kInvalidLogin = -10640;
constexpr WireCode kServerReportedZero = -5041;
constexpr WireCode kNoLoginReply = -12577;
constexpr WireCode kWeirdReply = -12579;
constexpr WireCode kNoReply = -12580;
constexpr WireCode kNotImplemented = -10114;
constexpr WireCode kOutOfMemory = -10112;

// Protocol families (the high half of a transport status).
constexpr WireCode kCategoryInternal = -12949;
constexpr WireCode kCategoryAdsp = -12950;
constexpr WireCode kCategoryTcp = -12948;
constexpr WireCode kCategoryProgramLinking = -12947;
constexpr WireCode kCategorySharedMemory = -12946;
constexpr WireCode kCategoryIpx = -12945;
constexpr WireCode kCategoryDynamicLinking = -12944;

// Transports and connections.
constexpr WireCode kCommAllocFailed = -12590;
constexpr WireCode kConnectionLost = -12998;
constexpr WireCode kServiceTerminated = -12997;
constexpr WireCode kNotPublished = -12996;
constexpr WireCode kNoConnectionsAvailable = -12995;
constexpr WireCode kProtocolNotAvailable = -12994;
constexpr WireCode kReceiveBufferTooSmall = -12993;
constexpr WireCode kServerShutdown = -12992;
constexpr WireCode kConnectionsDecreased = -12991;
constexpr WireCode kConnectionTerminated = -12990;
constexpr WireCode kPublishedNameTooLong = -12988;
constexpr WireCode kInvalidServerName = -12987;
constexpr WireCode kInvalidConnectOptions = -12986;
constexpr WireCode kInvalidConnectionId = -12985;
constexpr WireCode kInvalidCompletion = -12984;
constexpr WireCode kIncorrectState = -12982;
constexpr WireCode kOobTooBig = -12980;
constexpr WireCode kInvalidProtocolId = -12976;
constexpr WireCode kInProgress = -12972;
constexpr WireCode kCanceled = -12971;
constexpr WireCode kResourcesUnavailable = -12961;
constexpr WireCode kInvalidTcpHeader = -12958;
// The shared-memory transport.
constexpr WireCode kUnknownSharedMemoryVersion = -12952;
constexpr WireCode kPublishFailed = -12989;
constexpr WireCode kCouldNotConnect = -12968;
constexpr WireCode kCouldNotAccept = -12969;
constexpr WireCode kInvalidSharedBlock = -12959;
}  // namespace code

}  // namespace brenvox::wire
