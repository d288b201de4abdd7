// The one writer of dictionary buffers: lays a DictionaryModel out as the
// reply to an open-database request, in this host's byte order, with every
// pointer written as kWriterBase plus its target's offset from buffer
// offset 24. The dataserver answers opens with it; engine tests build their
// dictionaries with it.
#pragma once

#include <cstdint>
#include <vector>

#include "engine/base/error_codes.h"
#include "engine/wire/dictionary_model.h"

namespace brenvox::wire {

// kOk and the whole buffer (reply header left zero for the caller), or
// kCannotLoad when the model is inconsistent: a duplicate key or (owner,
// name), a reference to a missing object, a name longer than 31
// characters, a domain without components or more objects than a 16-bit
// count holds.
ErrorCode write_dictionary(const DictionaryModel& model, std::vector<std::uint8_t>* out);

// A user's grants as the privilege block that follows the object arrays
// (column lists as offsets from the block's start); empty for no grants.
std::vector<std::uint8_t> write_privilege_block(const std::vector<DictGrant>& grants);

}  // namespace brenvox::wire
