// The packed form of a statement and its trees: one buffer in which every
// record starts at a multiple of 8, the statement record first, each
// subtree complete before the next pointer of its parent is followed, and
// every pointer the buffer's 32-bit base address plus the pointee's offset.
// The engine packs statements for a dataserver; the dataserver reads them
// back, and the engine reads holders and value trees that arrive inside
// dictionary change records.
#pragma once

#include <cstddef>
#include <cstdint>

#include "engine/base/error_codes.h"
#include "engine/wire/byte_fields.h"
#include "engine/wire/statement_records.h"

namespace brenvox::wire {

// Bytes of the request header at the start of every statement record; the
// packer writes only its statement kind. The request layer fills the rest
// (the base at offset 12, the packed length at offset 20).
constexpr std::size_t kStatementHeaderBytes = 48;
constexpr std::size_t kStatementKindAt = 46;

// Deeper trees are refused by the reader rather than risking the stack.
constexpr unsigned kMaxPackedTreeDepth = 1000;

// Each packer writes into buffer (size bytes) as if it lay at address base, and returns the full packed length, which can exceed
// size: then only the parts that fit whole are copied, and a buffer of the
// returned length receives everything. The fixed bytes of a data-definition
// record are copied as its handler laid them out (in the order given here);
// a data-definition record of a kind without separate parts packs nothing. A node or statement with more entries
// than a 16-bit count can say is an internal fault: it is reported and left
// out whole, so the reader refuses the result.
std::uint32_t pack_statement(const StatementRecord& statement, std::uint32_t base, ByteOrder order,
                             std::uint8_t* buffer, std::uint32_t size);
std::uint32_t pack_holder(const ExprHolder& holder, std::uint32_t base, ByteOrder order,
                          std::uint8_t* buffer, std::uint32_t size);
std::uint32_t pack_value_tree(const OptimizerNode& root, std::uint32_t base, ByteOrder order,
                              std::uint8_t* buffer, std::uint32_t size);

// Readers of size bytes packed at base. A pointer must name exactly the
// place where the packer puts its pointee, so trees cannot share, loop or
// overlap. Anything malformed is refused with -11005 "Record is
// inconsistent"; 0 on success.
std::int16_t read_packed_statement(const std::uint8_t* in, std::size_t size, std::uint32_t base,
                                   ByteOrder order, StatementRecord& statement);
std::int16_t read_packed_holder(const std::uint8_t* in, std::size_t size, std::uint32_t base,
                                ByteOrder order, ExprHolder& holder);
std::int16_t read_packed_value_tree(const std::uint8_t* in, std::size_t size, std::uint32_t base,
                                    ByteOrder order, std::unique_ptr<OptimizerNode>& root);

}  // namespace brenvox::wire
