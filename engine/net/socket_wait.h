// The one wait of the engine's communication: it ends when a watched socket
// becomes ready or the time has passed. The tcp driver registers its
// sockets here; the idle poll waits through socket_wait. (Processes of the
// shared-memory transport add their own signal to this wait.) What the last
// wait saw is kept for the driver poll that follows it, which then needs no
// look of its own.
#pragma once

#include <poll.h>

#include <cstddef>
#include <span>

#include "platform/os/spinning_poll.h"

namespace brenvox::net {

// At most this many sockets per list; more are counted but not watched.
constexpr std::size_t kMaxWatchedSockets = 64;
// A wait on the drivers sleeps this long on the sockets between polls that
// found nothing: short, for drivers without a socket, yet no spinning.
constexpr int kIdleWaitMs = 1;

void socket_watch(int socket, bool read, bool write);
void socket_unwatch(int socket, bool read, bool write);
// Something in memory the waits' spins look at besides the sockets (null:
// nothing); it stands for one of the watched sockets.
void socket_watch_look(SpinLook* look);
// A driver's own reader of one socket (null: none). When that socket is all
// the wait watches, for reading, and no look is set, the wait sleeps in the
// taker's read instead of a poll: the read that ends the sleep already holds
// what came, and the driver's poll delivers it without a look of its own.
void socket_watch_taker(SpinLook* taker);
// A request has gone out: the waits of the next moment look at the sockets
// without sleeping first, so that a quick reply is taken at once.
void socket_expect_reply();
// True when a watched socket became ready within ms milliseconds; with
// nothing to watch, or ms 0, it sleeps (0: yields) and answers false.
bool socket_wait(int ms);
// Fills the revents of fds from the last wait's look at the sockets, once
// per wait: true when that wait watched every entry for all its events;
// false when the caller must poll for itself.
bool take_wait_events(std::span<pollfd> fds);

}  // namespace brenvox::net
