// The "mem" driver: channels to a dataserver in this process, with no
// operating-system transport. Each channel is a slot of one process-wide
// table; the poll hands pending sends to the server end and the server's
// messages to the posted receives.
#pragma once

#include "engine/net/protocol_descriptor.h"

namespace brenvox::net {

// Fills a descriptor with the driver's name, number and slots.
void register_mem_protocol(ProtocolDescriptor* descriptor);

}  // namespace brenvox::net
