// The "tcp" driver: connections to dataservers over TCP. Each channel
// carries an in-band and an out-of-band stream of frames with a 4-byte
// header, keep-alive frames on idle connections and a close notice before a
// socket is closed. Apart from the connect (non-blocking, with a 20-second
// limit) nothing waits: what a call cannot finish is continued by the poll.
#pragma once

#include "engine/net/protocol_descriptor.h"

namespace brenvox::net {

// Fills a descriptor with the driver's name, number and slots.
void fill_tcp_descriptor(ProtocolDescriptor* descriptor);

}  // namespace brenvox::net
