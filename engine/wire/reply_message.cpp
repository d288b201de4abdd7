// Checked reading of statement replies.
#include "engine/wire/reply_message.h"

#include <algorithm>
#include <cstring>

#include "engine/base/error_codes.h"

namespace brenvox::wire {
namespace {

// What differs between the two output entry forms: the size of the head before the data, and where
// in that head the 16-bit data length lies.
struct EntryForm {
  std::size_t head;
  std::size_t length_offset;
};

// Any form other than kOutputValues gets the text layout, so the form has to be validated
// beforehand, as check_output does.
constexpr EntryForm entry_form(std::uint8_t form) {
  return form == kOutputValues ? EntryForm{kValueEntryHead, kValueEntryLengthOffset}
                               : EntryForm{kTextEntryHead, kTextEntryLengthOffset};
}

// Bytes from one entry's start to the next one's: the head and data,
// rounded up to 8.
constexpr std::size_t entry_step(const EntryForm& f, std::size_t length) { return (f.head + length + 7) & ~std::size_t{7}; }

// Walks every entry once, so an output reply that read_reply accepts holds as many readable
// entries as its count says. A count of 0 passes, and bytes after the last entry are not looked
// at.
ErrorCode check_output(const ServerOutputView& output, ByteOrder order) {
  if (output.form != kOutputText && output.form != kOutputValues) return err::kWeirdReply;
  std::size_t at = 0;
  OutputEntry e;
  // The step to the next entry is rounded up to 8, so it may pass the end when the last entry
  // comes without padding: data ending at byte 45 of 45 moves the offset to 48. That is harmless
  // after the last entry, and a further one fails the offset test.
  for (std::uint16_t i = 0; i < output.count; ++i)
    if (!read_output_entry(output.entries, output.form, at, order, &e, &at)) return err::kWeirdReply;
  return 0;
}

ErrorCode read_description(std::span<const std::uint8_t> d, ByteOrder order, DescriptionView* out) {
  if (d.size() < kDescriptionColumnsOffset) return err::kPageMismatch;
  const std::uint32_t fetch = load_u32(d.data() + kDescriptionFetchSizeOffset, order);
  // An oversized fetch size is capped, not refused.
  out->fetch_reply_size = std::min(fetch, kMaxReplySize);
  // The row length field bounds the name, so a name without a terminating zero cannot run into it.
  out->name = bounded_text(d, kDescriptionNameOffset, kDescriptionRowLengthOffset);
  out->row_length = load_u32(d.data() + kDescriptionRowLengthOffset, order);
  out->hidden = d[kDescriptionHiddenOffset];
  out->columns = load_u16(d.data() + kDescriptionCountOffset, order);
  const std::size_t columns_size = std::size_t{out->columns} * 40;
  // Cannot wrap, because the size was tested against the same offset above. Three columns need 120
  // bytes here.
  if (d.size() - kDescriptionColumnsOffset < columns_size) return err::kPageMismatch;
  if (out->hidden > out->columns) return err::kPageMismatch;
  out->column_bytes = d.subspan(kDescriptionColumnsOffset, columns_size);
  return 0;
}

// The row block reader checks the header, the rows and where the
// description lies; a description whose row length or column count is 0
// stands for none.
ErrorCode read_rows(std::span<const std::uint8_t> m, ByteOrder order, RowsView* out) {
  if (row_block_read_reply(m, order, out->block) != err::kOk) return err::kPageMismatch;
  // No description is not an error; has_description stays false from the reset in read_reply.
  if (out->block.description.empty()) return 0;
  if (ErrorCode e = read_description(out->block.description, order, &out->description)) return e;
  out->has_description = out->description.row_length != 0 && out->description.columns != 0;
  return 0;
}

}  // namespace

// The limit is an end offset, not a length, and the result points into the caller's bytes. With
// offset 4, limit 10 and a zero at 7 the text has 3 characters; with no zero it has all 6.
std::string_view bounded_text(std::span<const std::uint8_t> bytes, std::size_t offset, std::size_t limit) {
  limit = std::min(limit, bytes.size());
  if (offset >= limit) return {};
  const auto* start = reinterpret_cast<const char*>(bytes.data() + offset);
  const std::size_t room = limit - offset;
  const auto* end = static_cast<const char*>(std::memchr(start, 0, room));
  return {start, end ? static_cast<std::size_t>(end - start) : room};
}

// On failure neither the entry nor the next offset is written. The entry's data points into the
// buffer passed in, which must outlive it.
bool read_output_entry(std::span<const std::uint8_t> all, std::uint8_t form, std::size_t offset, ByteOrder order,
                       OutputEntry* e, std::size_t* next_offset) {
  const EntryForm f = entry_form(form);
  // The offset is compared first, since the unsigned subtraction would wrap for an offset past the
  // end.
  if (offset > all.size() || all.size() - offset < f.head) return false;
  const std::uint8_t* head = all.data() + offset;
  const std::uint16_t length = load_u16(head + f.length_offset, order);
  if (all.size() - offset - f.head < length) return false;
  *e = {};
  if (form == kOutputValues) {
    e->name = bounded_text(all.subspan(offset), 0, 32);
    e->type_number = head[32];
    e->scale = head[33];
    e->flags = head[34];
  } else {
    e->type_number = head[0];
    e->scale = head[1];
    e->flags = head[2];
  }
  e->length = length;
  e->data = all.subspan(offset + f.head, length);
  *next_offset = offset + entry_step(f, length);
  return true;
}

// Decodes the fixed head first, then whatever the kind calls for. When the kind's own part is
// refused, the head fields already stored in the view remain.
ErrorCode read_reply(std::span<const std::uint8_t> m, ByteOrder order, ReplyView* out) {
  *out = {};
  // This one test covers every fixed-offset load below, so those fields must all lie before the
  // body.
  if (m.size() < kReplyBodyOffset) return err::kNoReply;
  out->origin = m[kReplyOriginOffset];
  out->error_word = load_u32(m.data() + kReplyErrorOffset, order);
  out->transaction_ended = m[kTransactionEndedOffset] != 0;
  out->kind = m[kReplyKindOffset] != reply::kUseAlternate ? m[kReplyKindOffset] : m[kReplyAltKindOffset];
  out->word24 = load_u32(m.data() + kReplyWordsOffset, order);
  // A positive code only: the field names no error.
  if (carries_warning(out->kind)) {
    const auto warning = static_cast<ErrorCode>(load_u16(m.data() + kReplyWarningOffset, order));
    out->warning = warning > 0 ? warning : 0;
  }
  switch (out->kind) {
    case reply::kErrorWord:
    case reply::kRowsAffected:
    case reply::kDatabaseNumber:
    case reply::kDone:
      return 0;
    case reply::kErrorDetail: {
      ErrorDetailView& d = out->detail;
      d.line = load_u16(m.data() + kDetailLineOffset, order);
      d.code = static_cast<ErrorCode>(load_u16(m.data() + kDetailCodeOffset, order));
      d.code2 = static_cast<ErrorCode>(load_u16(m.data() + kDetailCode2Offset, order));
      const std::span<const std::uint8_t> body = m.subspan(kReplyBodyOffset);
      // Text offsets count from the body, not from the message; one past the end yields an empty
      // text, not an error.
      d.text1 = bounded_text(body, load_u16(m.data() + kDetailText1Offset, order), body.size());
      d.text2 = bounded_text(body, load_u16(m.data() + kDetailText2Offset, order), body.size());
      return 0;
    }
    case reply::kRows:
      return read_rows(m, order, &out->rows);
    case reply::kServerOutput: {
      ServerOutputView& o = out->output;
      o.last = m[kOutputLastOffset] != 0;
      o.form = m[kOutputFormOffset];
      o.count = load_u16(m.data() + kOutputCountOffset, order);
      // The closing output reply reports statement 0, whatever its field holds.
      o.statement = o.last ? 0 : load_u32(m.data() + kOutputStatementOffset, order);
      o.entries = m.subspan(kReplyBodyOffset);
      return check_output(o, order);
    }
    default:
      return err::kWeirdReply;
  }
}

}  // namespace brenvox::wire
