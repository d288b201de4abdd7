// Which fields of each request and reply kind a byte-order conversion
// touches. Requests carry their packed statement records, whose trees are
// converted in place; replies are converted no further than their length,
// since short replies (a bare status, a login refusal) stop early.
#include "engine/wire/byte_order_conversion.h"

#include "engine/wire/byte_order_walk.h"
#include "engine/wire/message_header.h"
#include "engine/wire/opcodes.h"
#include "engine/wire/packed_layout.h"
#include "engine/wire/reply_message.h"
#include "engine/wire/row_block.h"

namespace brenvox::wire {
namespace {

// The kind and form are single bytes and need no conversion; the fields of each kind start at byte
// 48.
constexpr std::size_t kRequestKindAt = 46, kRequestFormAt = 47;
constexpr std::size_t kRequestHeaderWords[] = {12, 16, 20, 24, 32, 36, 40};
constexpr std::size_t kBodyAt = 48;

// Request kinds without an opcode of their own in the statement table.
constexpr std::uint8_t kTextRequest = 0, kOpenAgainRequest = 83, kServerCallRequest = 12;
constexpr std::uint8_t kFormWithWord = 0, kFormWithTwoWords = 4;

// Converts one request in a single pass: header words first, then the fields its kind calls for,
// following packed pointers through frame_. Each field must be visited exactly once, because a
// second conversion in the same direction would swap its bytes back. A failure is remembered in
// the walk, which the loops test before each step and run reports at the end.
class RequestConversion {
 public:
  RequestConversion(std::span<std::uint8_t> m, const FieldCodec& codec) : w_(m, codec), m_(m) {}

  bool run() {
    // Also covers the direct reads of the kind and form bytes below.
    if (m_.size() < kBodyAt) return false;
    std::uint32_t base = 0;
    for (std::size_t at : kRequestHeaderWords) {
      // The answer is in host terms in both directions, so the base can be used at once although
      // the field itself may now be in the peer's order.
      const std::uint32_t v = w_.u32(at);
      if (at == kRequestBaseOffset) base = v;
    }
    // The base names the first byte sent, which follows the transport area.
    frame_ = {kMessageTransportBytes, base};
    // Runs after frame_ is set, since the pointers in the body are resolved against it.
    body(m_[kRequestKindAt], m_[kRequestFormAt]);
    return w_.ok();
  }

 private:
  void words(std::initializer_list<std::size_t> at) {
    for (std::size_t a : at) w_.u32(a);
  }
  void halves(std::initializer_list<std::size_t> at) {
    for (std::size_t a : at) w_.u16(a);
  }
  // A 16-bit count at count_at and that many keys from keys_at.
  void key_list(std::size_t count_at, std::size_t keys_at) {
    const std::uint16_t n = w_.u16(count_at);
    // Counts down, so the farthest key comes first and a count too large for the buffer fails
    // before nearer keys are changed. With a count of 3 and keys from 56, the order is 64, 60, 56;
    // a count of 0 touches nothing.
    for (std::size_t i = n; w_.ok() && i-- > 0;) w_.key(keys_at + 4 * i);
  }
  void u16_list(std::size_t count_at, std::size_t fields_at) {
    const std::uint16_t n = w_.u16(count_at);
    for (std::size_t i = n; w_.ok() && i-- > 0;) w_.u16(fields_at + 2 * i);
  }
  void holder(std::size_t pointer_field) {
    // The pointer field itself is converted by this call; an answer of 0 means there is no holder
    // to follow.
    if (const std::size_t at = w_.pointer(pointer_field, frame_)) w_.expr_holder(at, frame_);
  }
  void column_records(std::size_t count_at, std::size_t pointers_at) {
    // Each entry is a 4-byte pointer to a column record elsewhere in the message, so both the
    // pointer and its target are converted.
    const std::uint16_t n = w_.u16(count_at);
    for (std::size_t i = n; w_.ok() && i-- > 0;)
      if (const std::size_t at = w_.pointer(pointers_at + 4 * i, frame_)) w_.column_record(at);
  }

  // Counts, types and selectors are read through the walk before the fields that depend on them,
  // because their host values decide what follows and where it ends.
  void body(std::uint8_t kind, std::uint8_t form) {
    using namespace op;
    switch (kind) {
      case kTextRequest:
        // A text request of a form other than these two has no further words to convert.
        if (form == kFormWithWord) words({104});
        if (form == kFormWithTwoWords) words({56, 60});
        return;
      case kOpenDatabase:
      case kOpenAgainRequest:
        words({80});
        return;
      case kCloseDatabase:
        words({48});
        return;
      case kServerCallRequest: {
        words({80});
        halves({84});
        words({88, 92});
        // The type has to be converted before the value at 100, as its host form tells how to
        // treat those bytes.
        const TypeWord t = w_.type(96);
        w_.typed_value(100, t);
        return;
      }
      case kDescribeDatabases:
        words({48, 52});
        halves({56, 58, 60, 62, 64, 66, 68, 70, 72});
        return;
      case kComment:
        words({48});
        w_.key(52);
        words({56});
        halves({60});
        return;
      case kCreateDomain: {
        words({48, 116});
        const std::uint16_t n = w_.u16(126);
        w_.key(128);
        for (std::size_t i = n; w_.ok() && i-- > 0;) {
          // Entries are 8 bytes long, a 16-bit kind and then a word at 4: entry 1 starts at 140
          // and has its word at 144. Kind 1 makes that word a type, kinds 0 and 2 make it a key,
          // and another kind leaves it untouched.
          const std::size_t e = 132 + 8 * i;
          const std::uint16_t column_kind = w_.u16(e);
          if (column_kind == 1) w_.type(e + 4);
          else if (column_kind == 0 || column_kind == 2) w_.key(e + 4);
        }
        return;
      }
      case kDropDomain:
      case kDropTable:
      case kDropKey:
      case kDropDefault:
      case kDropIndex:
      case kDropRule:
      case kDropView:
      case kDropVariable:
      case kDropObject:
        words({48});
        key_list(52, 56);
        return;
      case kCreateTable:
        words({48, 116});
        column_records(packed::kTableColumnCount, packed::kTableColumns);
        return;
      case kAlterTable: {
        words({48});
        w_.key(52);
        const std::uint16_t sub = w_.u16(56);
        // The selector at 56 decides what lies at 60: a whole column record for 0, a single 16-bit
        // field for 1 or 2.
        if (sub == 0) w_.column_record(60);
        else if (sub == 1 || sub == 2) halves({60});
        return;
      }
      case kBackupTable:
      case kCheckTable:
      case kOpenTable:
      case kCloseTable:
      case kRename:
        words({48});
        w_.key(52);
        return;
      case kCreateKey: {
        words({48, 116});
        w_.key(120);
        halves({124});
        // The key list, with its count at 132 and keys from 136, is converted only when this field
        // holds 2.
        if (w_.u16(128) == 2) key_list(132, 136);
        return;
      }
      case kCreateDefault: {
        words({48, 116});
        const TypeWord t = w_.type(120);
        // The two selectors work apart: a decides on the key at 128 and the half at 132, b on what
        // 140 holds. With a = 1 and b = 4, the key, the half and a value of type t are all
        // converted.
        const std::uint16_t a = w_.u16(124), b = w_.u16(126);
        if (a == 0 || a == 1) w_.key(128);
        if (a == 1) halves({132});
        words({136});
        if (b == 3) w_.key(140);
        if (b == 4) w_.typed_value(140, t);
        return;
      }
      case kCreateIndex:
        words({48, 116});
        // The size check in run covers 48 bytes, so byte 120 needs a test of its own before it is
        // read directly. A 1 there means a key at 128 and a counted list of halves; otherwise one
        // key lies at 124.
        if (w_.has(120, 1) && m_[120] == 1) {
          w_.key(128);
          u16_list(132, 134);
        } else {
          w_.key(124);
        }
        return;
      case kCreateRule:
        words({48, 116});
        halves({120});
        w_.key(124);
        words({128});
        w_.value_tree(packed::kRuleTree, frame_);
        words({136});
        return;
      case kCreateView: {
        words({48, 116, 120, 124});
        holder(packed::kViewHolder);
        words({132});
        halves({136});
        // One count serves both lists, the column pointers and the words found through kViewWords.
        const std::uint16_t n = w_.u16(packed::kViewColumnCount);
        for (std::size_t i = n; w_.ok() && i-- > 0;)
          if (const std::size_t at = w_.pointer(packed::kViewColumns + 4 * i, frame_)) w_.column_record(at);
        if (const std::size_t at = w_.pointer(packed::kViewWords, frame_))
          for (std::size_t i = n; w_.ok() && i-- > 0;) w_.u16_halves(at + 4 * i);
        return;
      }
      case kCreateVariable: {
        // Taken first so that its host form is at hand for the value at 132.
        const TypeWord t = w_.type(120);
        words({48, 116, 128});
        w_.typed_value(132, t);
        return;
      }
      case kSetVariable: {
        const TypeWord t = w_.type(56);
        words({48});
        w_.key(52);
        w_.typed_value(60, t);
        return;
      }
      case kAddUser:
      case kAlterUser: {
        words({48, 52});
        const std::uint16_t n = w_.u16(56);
        // User entries are 84 bytes long with one word at 68 inside each: the first is at 128, the
        // second at 212.
        for (std::size_t i = n; w_.ok() && i-- > 0;) words({60 + 84 * i + 68});
        return;
      }
      case kRemoveUser:
      case kCreateGroup:
      case kDropGroup:
        words({48, 52});
        halves({56});
        return;
      case kAddToGroup:
      case kRemoveFromGroup:
        words({48});
        halves({84});
        return;
      case kGrant:
      case kRevoke: {
        words({48, 52});
        halves({56, packed::kPrivilegeEntryCount});
        // The flag word, the key and the column list are converted only when this field is 1.
        if (w_.u16(58) != 1) return;
        w_.flag_bits(60);
        w_.key(64);
        const std::uint16_t n = w_.u16(packed::kPrivilegeColumnCount);
        if (const std::size_t at = w_.pointer(packed::kPrivilegeColumns, frame_))
          for (std::size_t i = n; w_.ok() && i-- > 0;) w_.u16(at + 2 * i);
        return;
      }
      case kSelect:
        halves({packed::kSelectForUpdate});
        words({packed::kSelectReplySize, packed::kSelectRowLimit});
        holder(packed::kSelectHolder);
        return;
      case kUpdate: {
        words({packed::kTableDatabase});
        w_.key(packed::kTableKey);
        const std::uint16_t all_rows = w_.u16(packed::kUpdateAllRows);
        // A nonzero field means no holder is followed; the assignments below are converted in
        // either case.
        if (all_rows == 0) holder(packed::kUpdateHolder);
        const std::uint16_t n = w_.u16(packed::kUpdateSetCount);
        for (std::size_t i = n; w_.ok() && i-- > 0;) {
          const std::size_t e = packed::kUpdateSets + packed::kSetEntryBytes * i;
          w_.u16(e);
          // The value tree starts 4 bytes into the entry, after the 16-bit field, and may point
          // elsewhere through frame_.
          w_.value_tree(e + 4, frame_);
        }
        return;
      }
      case kDelete:
        words({packed::kTableDatabase});
        w_.key(packed::kTableKey);
        if (w_.u16(packed::kDeleteAllRows) == 0) holder(packed::kDeleteHolder);
        return;
      case kInsert: {
        words({packed::kTableDatabase});
        w_.key(packed::kTableKey);
        const std::uint16_t source = w_.u16(packed::kInsertSource);
        // A query source carries a holder and a counted list of targets, and ends here; another
        // source has the encoded-row fields and the returning list instead.
        if (source == packed::kInsertFromQuery) {
          holder(packed::kInsertHolder);
          u16_list(packed::kInsertTargetCount, packed::kInsertTargets);
          return;
        }
        halves({packed::kInsertEncoded});
        const std::uint16_t n = w_.u16(packed::kInsertReturningCount);
        words({packed::kInsertRowPrefix});
        halves({packed::kInsertRowField});
        if (const std::size_t at = w_.pointer(packed::kInsertReturning, frame_))
          for (std::size_t i = n; w_.ok() && i-- > 0;) w_.u16(at + 2 * i);
        return;
      }
      default:
        // An unlisted kind is not an error: run still answers true if the header words converted.
        return;  // the header alone
    }
  }

  ByteOrderWalk w_;
  std::span<std::uint8_t> m_;
  PointerFrame frame_;
};

// Fixed reply fields that lie beyond what arrived are left alone.
class ReplyConversion {
 public:
  ReplyConversion(std::span<std::uint8_t> r, const FieldCodec& codec) : w_(r, codec), r_(r), codec_(codec) {}

  bool run() {
    if (r_.size() < kReplyBodyOffset) return false;
    w_.u32(kReplyErrorOffset);
    // The second kind byte counts only when the first is 0.
    const std::uint8_t kind = r_[kReplyKindOffset] != 0 ? r_[kReplyKindOffset] : r_[kReplyAltKindOffset];
    switch (kind) {
      case reply::kErrorWord:
      case reply::kRowsAffected:
      case kReplyNumber20:
      case kReplyNumber22:
      case kReplyNeedsRoom:
        words({24});
        break;
      case reply::kErrorDetail:
        halves({24, 26, 28, 30, 32, 34, 36, 38});
        break;
      case kReplyLogin:
        halves({24, 26});
        words({28, 32, 36, 40, 44});
        halves({50});
        words({52});
        halves({56});
        break;
      case reply::kRows:
        rows();
        break;
      case reply::kDatabaseNumber:
        // From 152 bytes on, this kind is handed over as a dictionary buffer with its own result;
        // at 151 bytes just the two words below are converted.
        if (r_.size() >= kDictionaryHeaderEnd) return convert_dictionary_buffer(r_, codec_);
        words({24, 28});
        break;
      case kReplyWithWord:
        if (r_[24] == 1) words({32});
        break;
      case reply::kServerOutput:
        output();
        break;
      default:
        break;
    }
    return w_.ok();
  }

  static constexpr std::uint8_t kReplyLogin = 3, kReplyWithWord = 7, kReplyNumber20 = 20, kReplyNumber22 = 22,
                                kReplyNeedsRoom = 23;
  static constexpr std::size_t kDictionaryHeaderEnd = 152;

 private:
  // Differs from the request's version: a field that does not fit is skipped and the walk stays
  // good. In a login reply of 34 bytes, the word at 28 is converted and the one at 32 is left
  // alone.
  void words(std::initializer_list<std::size_t> at) {
    for (std::size_t a : at)
      if (w_.has(a, 4)) w_.u32(a);
  }
  void halves(std::initializer_list<std::size_t> at) {
    for (std::size_t a : at)
      if (w_.has(a, 2)) w_.u16(a);
  }

  // Server output: the count and every entry's length, and the value of a
  // named entry by its type (a counted value's prefix is that length).
  void output() {
    const std::uint16_t count = w_.u16(kOutputCountOffset);
    const bool values = w_.byte(kOutputFormOffset) == kOutputValues;
    const std::size_t head = values ? kValueEntryHead : kTextEntryHead;
    // The two entry forms differ in the size of their head and in where the length sits within it.
    const std::size_t length_at = values ? kValueEntryLengthOffset : kTextEntryLengthOffset;
    std::size_t at = kReplyBodyOffset;
    for (std::uint16_t i = 0; w_.ok() && i < count; ++i) {
      const std::uint16_t length = w_.u16(at + length_at);
      if (values) {
        // The entry stores no type word, so one is put together from its type byte, its length and
        // its scale byte.
        const TypeWord t = make_type_word(w_.byte(at + kOutputValueTypeAt), length, w_.byte(at + kOutputValueScaleAt));
        const unsigned storage = type_storage(t);
        // The value must lie wholly inside the reply; otherwise the conversion fails before its
        // data is touched.
        if (!w_.has(at + head, length)) return void(w_.fail());
        // The length was converted above, and going through a counted value's data would swap it a
        // second time.
        if (storage != kCountedBinary && storage != kCountedText) w_.typed_data(at + head, t);
      }
      // Rounds the entry up to a multiple of 8 to find the next one: a head and text of 37 bytes
      // together advance by 40, and 40 stays 40.
      at += (head + length + kEntryAlignment - 1) & ~(kEntryAlignment - 1);
    }
  }

  static constexpr std::size_t kOutputValueTypeAt = 32, kOutputValueScaleAt = 33, kEntryAlignment = 8;
  static constexpr unsigned kCountedBinary = 3, kCountedText = 7;

  // The row block's header and its attached description; the statement id
  // stays in the dataserver's order, as the dataserver reads it back.
  void rows() {
    const std::uint32_t description = w_.u32(kRowBlockDescriptionAt);
    const std::uint16_t count = w_.u16(kRowBlockCountAt);
    w_.u32(kRowBlockLengthAt);
    // An offset of 0 is ambiguous. With rows present it means no description; with no rows, a
    // description directly after the header is assumed if the reply has bytes there.
    if (description == 0 && (count != 0 || r_.size() <= kRowBlockHeaderBytes)) return;
    // The offset counts from the end of the row block header, and is widened before the addition
    // so that the sum cannot wrap at 32 bits.
    const std::size_t d = kRowBlockHeaderBytes + std::size_t{description};
    words_at(d, {0, kDescriptionFetchSizeOffset, kDescriptionRowLengthOffset});
    const std::uint16_t columns = w_.u16(d + kDescriptionCountOffset);
    for (std::size_t i = 0; w_.ok() && i < columns; ++i) {
      // Descriptors follow one another at a fixed size, and the type and the two 16-bit offsets
      // are converted in each.
      const std::size_t c = d + kDescriptionColumnsOffset + kColumnDescriptorSize * i;
      w_.type(c + kColumnTypeAt);
      w_.u16(c + kColumnDataAt);
      w_.u16(c + kColumnNullAt);
    }
  }
  void words_at(std::size_t base, std::initializer_list<std::size_t> at) {
    // Has no length test of its own, unlike words: once a description is expected, a missing field
    // makes the reply malformed.
    for (std::size_t a : at) w_.u32(base + a);
  }

  static constexpr std::size_t kColumnTypeAt = 32, kColumnDataAt = 36, kColumnNullAt = 38;

  ByteOrderWalk w_;
  std::span<std::uint8_t> r_;
  const FieldCodec& codec_;
};

}  // namespace

bool convert_request(std::span<std::uint8_t> message, const FieldCodec& codec) {
  return RequestConversion(message, codec).run();
}

bool convert_reply(std::span<std::uint8_t> reply, const FieldCodec& codec) {
  return ReplyConversion(reply, codec).run();
}

bool convert_typed_data(std::span<std::uint8_t> data, TypeWord type, const FieldCodec& codec) {
  ByteOrderWalk w(data, codec);
  // The walk covers just this value's bytes, so the data starts at 0 and cannot run past the span
  // it was given.
  w.typed_data(0, type);
  return w.ok();
}

bool convert_rows(std::span<std::uint8_t> rows, std::size_t row_length, std::span<const ColumnDescriptor> columns,
                  const FieldCodec& codec) {
  // A zero length would keep the loop below from advancing, so it is accepted only with no row
  // data.
  if (row_length == 0) return rows.empty();
  // Each column converts within its own row, whatever its NULL indicator.
  for (std::size_t row = 0; row + row_length <= rows.size(); row += row_length)
    for (const ColumnDescriptor& c : columns) {
      // Rejects a column that starts outside its row, which also keeps the subtraction below from
      // wrapping.
      if (c.data_offset >= row_length) return false;
      // The span ends with the row: for the third row of length 40 and a column at 12, it starts
      // at 92 and holds 28 bytes.
      if (!convert_typed_data(rows.subspan(row + c.data_offset, row_length - c.data_offset), c.type, codec))
        return false;
    }
  return true;
}

}  // namespace brenvox::wire
