// Open-time check and relocation of a received dictionary buffer. Every
// count, pointer, name and the order of both object arrays is checked
// before anything reads the buffer; a buffer that fails is refused whole.
// What passes holds offsets from its own start in every pointer field, so
// the typed views of dictionary_views.h read it without further checks of
// its structure.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "engine/base/error_codes.h"
#include "engine/wire/byte_fields.h"

namespace brenvox::wire {

struct OpenedDictionary {
  std::vector<std::uint8_t> bytes;       // header and record pool, relocated
  std::vector<std::uint32_t> by_name;    // record offsets by (owner, name)
  std::vector<std::uint32_t> by_key;     // record offsets by (kind, id)
  std::vector<std::uint8_t> privileges;  // the privilege block, or empty
};

// kOk and the opened dictionary, or kCannotLoad for a malformed buffer and
// err::kNotImplemented when the sender's order is not this host's. The lookup
// caches, the arrays' pointers and every field that only a local dictionary
// fills (row layouts, a view's local field, collating tables, rule
// expressions) are cleared: a remote dictionary carries none of them.
ErrorCode open_dictionary_buffer(std::span<const std::uint8_t> reply, ByteOrder sender,
                                       OpenedDictionary* out);

}  // namespace brenvox::wire
