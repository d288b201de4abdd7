// The replies a server sends to statement requests, written in the
// server's byte order: an error word (kind 1), an error with line and two
// texts (kind 2), a count of rows (kind 5), a database number (kind 6),
// server output as text or as values for variables (kind 8) and "done"
// (kind 21), the header of a block of rows (kind 4), and long-value
// segments and descriptors (kind 7).
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include "engine/base/error_codes.h"
#include "engine/wire/protocol_errors.h"
#include "engine/wire/row_block.h"

namespace dataserver {

using Reply = std::vector<std::uint8_t>;  // the message after the transport area

// An error word: code in the low half, a second code in the high half.
Reply error_reply(brenvox::ErrorCode code, brenvox::ErrorCode code2 = 0);
// The code of an error-word reply written here; 0 for any other reply.
brenvox::ErrorCode reply_error_code(const Reply& reply);
// Sets the warning of a reply whose kind carries one; others stay as they are.
void with_warning(Reply& reply, brenvox::ErrorCode warning);
Reply error_detail_reply(std::uint16_t line, brenvox::ErrorCode code, brenvox::ErrorCode code2,
                         const std::string& text1, const std::string& text2);
Reply rows_affected_reply(std::uint32_t count);
Reply database_number_reply(std::uint32_t number);
// One line of text values; the last carries the end-of-line flag.
Reply output_text_reply(const std::vector<std::string>& values);
// Integer values for the program variables of their names.
Reply output_integers_reply(const std::vector<std::pair<std::string, std::int32_t>>& values);
// One value for the program variable of its name: its DAL type number,
// scale and data in this host's order.
Reply output_value_reply(const std::string& name, std::uint8_t type_number, std::uint8_t scale,
                         std::span<const std::uint8_t> data);
Reply done_reply(bool transaction_ended);
// "Done" with a result word: the id of an object a request created.
Reply result_word_reply(std::uint32_t word);
// A block of rows (kind 4) whose header says what follows it; body_bytes
// zeroed bytes after the header are left for the rows and the description.
Reply row_block_reply(const brenvox::wire::RowBlockHeader& header, std::size_t body_bytes);
// Long-value replies (kind 7): the bytes of a segment read, or the
// descriptor of a value after an upload segment.
Reply long_segment_reply(std::span<const std::uint8_t> bytes);
Reply long_descriptor_reply(std::span<const std::uint8_t> descriptor);
// A reply of a kind the client does not know, for its tests.
Reply unknown_kind_reply(std::uint8_t kind);

}  // namespace dataserver
