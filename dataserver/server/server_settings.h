// The limits of one dataserver. Every client-controlled size and every wait
// has one here.
#pragma once

#include <cstddef>
#include <cstdint>

namespace dataserver {

struct ServerSettings {
  std::size_t max_connections = 256;
  // The largest in-band message a client may send; checked against a frame's
  // header before anything is allocated.
  std::size_t max_message_bytes = 1u << 20;
  // Connections the kernel completes before the loop takes them: room for
  // a burst, so that a client's connect is not left to its retry timer.
  int listen_backlog = 128;
  // A client that does not log in within this time is dropped, so idle
  // sockets cannot use up the connections.
  int login_wait_ms = 10000;
  // Connections that have not sent their login yet: at most this many, and
  // this many from one client address. A newcomer past either limit, or
  // when every connection is taken, pushes out the oldest of those that
  // have been idle for a while, so idle sockets keep no one out who logs in
  // at once.
  std::size_t max_idle_connections = 64;
  std::size_t max_idle_per_address = 8;
  // Threads that check login passwords beside the serving loop, and the
  // checks one client address may have waiting for them (many users may
  // share an address); a login past that is refused at once.
  std::size_t login_check_threads = 4;
  std::size_t login_checks_per_address = 16;
  // While this much is queued for a client that does not read, nothing more
  // is read from it.
  std::size_t max_queued_bytes = 4u << 20;
  // Connection events go to standard error; off when the server runs inside
  // another program.
  bool log_connections = true;
  // How long queued messages may take to leave at shutdown.
  int shutdown_flush_ms = 1000;
  // Answers the test verb reply_test(...), which makes the server send each
  // reply kind (and delays) so that clients can be tested on real bytes.
  // Off unless a test asks for it.
  bool test_replies = false;
  // Speaks to clients as a big-endian machine would: requests are read and
  // replies written in big-endian order with bit-fields from the top bit,
  // and the login reply says the orders differ.
  bool big_endian_peer = false;
  // The longest long value a client may upload, and the bytes of the long
  // values one connection may hold in its temporary store; an upload past
  // either is refused as lack of space.
  std::uint64_t max_long_value_bytes = 256ull << 20;
  std::uint64_t max_long_value_store_bytes = 1ull << 30;
  // The longest delay the test verb may ask for.
  int test_delay_max_ms = 10000;
};

}  // namespace dataserver
