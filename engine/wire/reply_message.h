// Reading a statement reply that a dataserver sent: the header, the words of
// its reply kind, the texts of an error reply, the entries of server output
// and the cursor description that a row block carries (the block itself is
// read by the row block reader). The reader is fed the bytes received (the
// transport area included) and trusts none of them: every offset, count and
// length is checked against the received length, and a reply that does not
// hold together is refused with the nearest engine code.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>

#include "engine/base/error_codes.h"
#include "engine/wire/byte_fields.h"
#include "engine/wire/message_header.h"
#include "engine/wire/protocol_errors.h"
#include "engine/wire/row_block.h"

namespace brenvox::wire {

// Reply kinds that the dispatch acts on.
namespace reply {
constexpr std::uint8_t kUseAlternate = 0, kErrorWord = 1, kErrorDetail = 2, kRows = kRowBlockReplyKind;
constexpr std::uint8_t kRowsAffected = 5, kDatabaseNumber = 6, kServerOutput = 8, kDone = 21;
}  // namespace reply

// Whether replies of the kind carry the warning field.
constexpr bool carries_warning(std::uint8_t kind) {
  return kind == reply::kRows || kind == reply::kRowsAffected || kind == reply::kDone;
}

// Offsets inside the words and body of the reply kinds.
constexpr std::size_t kDetailLineOffset = 24, kDetailCodeOffset = 26, kDetailCode2Offset = 28;
constexpr std::size_t kDetailText1Offset = 34, kDetailText2Offset = 36;
constexpr std::size_t kOutputStatementOffset = 24, kOutputLastOffset = 28, kOutputFormOffset = 29;
constexpr std::size_t kOutputCountOffset = 30;
constexpr std::size_t kTransactionEndedOffset = 20;

// Server output forms and the entry heads of each.
constexpr std::uint8_t kOutputText = 1, kOutputValues = 2;
constexpr std::size_t kTextEntryHead = 8, kValueEntryHead = 40;
constexpr std::size_t kTextEntryLengthOffset = 6, kValueEntryLengthOffset = 38;
constexpr std::uint8_t kOutputEntryNull = 4;  // entry flag: the value is NULL

// Cursor description inside a rows reply.
constexpr std::size_t kDescriptionFetchSizeOffset = 4, kDescriptionNameOffset = 8;
constexpr std::size_t kDescriptionRowLengthOffset = 40, kDescriptionHiddenOffset = 45;
constexpr std::size_t kDescriptionCountOffset = 46, kDescriptionColumnsOffset = 48;

// Reply buffer sizes: the largest buffer a SELECT ever asks for caps what a
// server may dictate for its further pages.
constexpr std::uint32_t kDefaultFetchReplySize = 45560;
constexpr std::uint32_t kMaxReplySize = 98168;
constexpr std::uint32_t kInlineReplySize = 152;

struct ErrorDetailView {
  std::uint16_t line = 0;
  ErrorCode code = 0;
  ErrorCode code2 = 0;
  std::string_view text1, text2;  // within the received bytes, never past them
};

struct OutputEntry {
  std::string_view name;  // form 2 only
  std::uint8_t type_number = 0;
  std::uint8_t scale = 0;
  std::uint8_t flags = 0;
  std::span<const std::uint8_t> data;  // from the length field for counted types
  std::uint16_t length = 0;
};

struct ServerOutputView {
  bool last = true;
  std::uint8_t form = 0;
  std::uint16_t count = 0;
  std::uint32_t statement = 0;  // the output's server statement while more follows
  std::span<const std::uint8_t> entries;  // from the body on
};

struct DescriptionView {
  std::uint32_t fetch_reply_size = 0;  // capped; 0 means none was given
  std::string_view name;
  std::uint32_t row_length = 0;
  std::uint8_t hidden = 0;
  std::uint16_t columns = 0;
  std::span<const std::uint8_t> column_bytes;  // 40 bytes per column
};

struct RowsView {
  RowBlockView block;  // the header, the rows and the description's bytes
  bool has_description = false;
  DescriptionView description;
};

struct ReplyView {
  std::uint8_t kind = 0;  // the alternate kind already taken
  std::uint8_t origin = 0;
  StatusWord error_word = 0;
  ErrorCode warning = 0;  // on rows, counts and done only
  bool transaction_ended = false;
  std::uint32_t word24 = 0;  // error word, count or database number
  ErrorDetailView detail;
  ServerOutputView output;
  RowsView rows;
};

// Reads the reply in the received bytes (transport area included), numbers
// in the peer's order. Returns 0, or the code that refuses the reply:
// -12580 when too little arrived for a header, -12579 for an unknown kind
// or inconsistent output entries, -12569 when a description or the rows
// overrun what arrived.
ErrorCode read_reply(std::span<const std::uint8_t> received, ByteOrder order, ReplyView* out);

// Reads the server output entry at offset of the entries and the offset of
// the one after it; false when it does not fit in what arrived.
bool read_output_entry(std::span<const std::uint8_t> entries, std::uint8_t form, std::size_t offset,
                       ByteOrder order, OutputEntry* entry, std::size_t* next_offset);

// A text field of a reply read no further than the bytes that arrived.
std::string_view bounded_text(std::span<const std::uint8_t> bytes, std::size_t offset, std::size_t limit);

}  // namespace brenvox::wire
