// Which fields of each reply kind a byte-order conversion touches, and
// rows by their columns. Replies are converted no further than their
// length, since short replies (a bare status, a login refusal) stop early.
#include "engine/wire/byte_order_conversion.h"

#include "engine/wire/byte_order_walk.h"
#include "engine/wire/message_header.h"
#include "engine/wire/reply_message.h"
#include "engine/wire/row_block.h"

namespace brenvox::wire {
namespace {

// Fixed reply fields that lie beyond what arrived are left alone.
class ReplyConversion {
 public:
  ReplyConversion(std::span<std::uint8_t> r, const FieldCodec& codec) : w_(r, codec), r_(r), codec_(codec) {}

  bool run() {
    if (r_.size() < kReplyBodyOffset) return false;
    w_.u32(kReplyErrorOffset);
    const std::uint8_t kind = r_[kReplyKindOffset] != 0 ? r_[kReplyKindOffset] : r_[kReplyAltKindOffset];
    if (carries_warning(kind)) w_.u16(kReplyWarningOffset);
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
    const std::size_t length_at = values ? kValueEntryLengthOffset : kTextEntryLengthOffset;
    std::size_t at = kReplyBodyOffset;
    for (std::uint16_t i = 0; w_.ok() && i < count; ++i) {
      const std::uint16_t length = w_.u16(at + length_at);
      if (values) {
        const TypeWord t = make_type_word(w_.byte(at + kOutputValueTypeAt), length, w_.byte(at + kOutputValueScaleAt));
        const unsigned storage = type_storage(t);
        if (!w_.has(at + head, length)) return void(w_.fail());
        if (storage != kCountedBinary && storage != kCountedText) w_.typed_data(at + head, t);
      }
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
    if (description == 0 && (count != 0 || r_.size() <= kRowBlockHeaderBytes)) return;
    const std::size_t d = kRowBlockHeaderBytes + std::size_t{description};
    words_at(d, {0, kDescriptionFetchSizeOffset, kDescriptionRowLengthOffset});
    const std::uint16_t columns = w_.u16(d + kDescriptionCountOffset);
    for (std::size_t i = 0; w_.ok() && i < columns; ++i) {
      const std::size_t c = d + kDescriptionColumnsOffset + kColumnDescriptorSize * i;
      w_.type(c + kColumnTypeAt);
      w_.u16(c + kColumnDataAt);
      w_.u16(c + kColumnNullAt);
    }
  }
  void words_at(std::size_t base, std::initializer_list<std::size_t> at) {
    for (std::size_t a : at) w_.u32(base + a);
  }

  static constexpr std::size_t kColumnTypeAt = 32, kColumnDataAt = 36, kColumnNullAt = 38;

  ByteOrderWalk w_;
  std::span<std::uint8_t> r_;
  const FieldCodec& codec_;
};

}  // namespace

bool convert_reply(std::span<std::uint8_t> reply, const FieldCodec& codec) {
  return ReplyConversion(reply, codec).run();
}

bool convert_typed_data(std::span<std::uint8_t> data, TypeWord type, const FieldCodec& codec) {
  ByteOrderWalk w(data, codec);
  w.typed_data(0, type);
  return w.ok();
}

bool convert_rows(std::span<std::uint8_t> rows, std::size_t row_length, std::span<const ColumnDescriptor> columns,
                  const FieldCodec& codec) {
  if (row_length == 0) return rows.empty();
  // Each column converts within its own row, whatever its NULL indicator.
  for (std::size_t row = 0; row + row_length <= rows.size(); row += row_length)
    for (const ColumnDescriptor& c : columns) {
      if (c.data_offset >= row_length) return false;
      if (!convert_typed_data(rows.subspan(row + c.data_offset, row_length - c.data_offset), c.type, codec))
        return false;
    }
  return true;
}

}  // namespace brenvox::wire
