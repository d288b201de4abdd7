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
  int listen_backlog = 10;
  // A client that does not log in within this time is dropped, so idle
  // sockets cannot use up the connections.
  int login_wait_ms = 30000;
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
  // The longest delay the test verb may ask for.
  int test_delay_max_ms = 10000;
};

}  // namespace dataserver
