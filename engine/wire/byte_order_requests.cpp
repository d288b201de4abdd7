// Which fields of each request kind a byte-order conversion touches.
// Requests carry their packed statement records, whose trees are
// converted in place.
#include "engine/wire/byte_order_conversion.h"

#include "engine/wire/byte_order_walk.h"
#include "engine/wire/message_header.h"
#include "engine/wire/opcodes.h"
#include "engine/wire/packed_layout.h"
#include "engine/wire/token_text.h"

namespace brenvox::wire {
namespace {

// Offsets below count from the start of the request, transport area
// included, as the layouts of the request kinds give them. The 32-bit word
// at 28 (a statement release riding along) and every statement id in a
// body stay in the dataserver's order.
constexpr std::size_t kRequestHeaderWords[] = {12, 16, 20, 24, 32, 36, 40};
constexpr std::size_t kBodyAt = 48;

// Request kinds without an opcode of their own in the statement table.
constexpr std::uint8_t kTextRequest = 0, kOpenAgainRequest = 83, kServerCallRequest = 12;
constexpr std::uint8_t kFormWithWord = 0, kFormWithTwoWords = 4;

class RequestConversion {
 public:
  RequestConversion(std::span<std::uint8_t> m, const FieldCodec& codec) : w_(m, codec), m_(m) {}

  bool run() {
    if (m_.size() < kBodyAt) return false;
    std::uint32_t base = 0;
    for (std::size_t at : kRequestHeaderWords) {
      const std::uint32_t v = w_.u32(at);
      if (at == kRequestBaseOffset) base = v;
    }
    // The base names the first byte sent, which follows the transport area.
    frame_ = {kMessageTransportBytes, base};
    body(m_[kRequestKindOffset], m_[kRequestFormOffset]);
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
    for (std::size_t i = n; w_.ok() && i-- > 0;) w_.key(keys_at + 4 * i);
  }
  void u16_list(std::size_t count_at, std::size_t fields_at) {
    const std::uint16_t n = w_.u16(count_at);
    for (std::size_t i = n; w_.ok() && i-- > 0;) w_.u16(fields_at + 2 * i);
  }
  void holder(std::size_t pointer_field) {
    if (const std::size_t at = w_.pointer(pointer_field, frame_)) w_.expr_holder(at, frame_);
  }
  void column_records(std::size_t count_at, std::size_t pointers_at) {
    const std::uint16_t n = w_.u16(count_at);
    for (std::size_t i = n; w_.ok() && i-- > 0;)
      if (const std::size_t at = w_.pointer(pointers_at + 4 * i, frame_)) w_.column_record(at);
  }

  void body(std::uint8_t kind, std::uint8_t form) {
    using namespace op;
    switch (kind) {
      case kTextRequest:
        if (form == kFormWithWord) words({104});
        if (form == kTokenTextForm) w_.token_text(kBodyAt);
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
          const std::size_t e = 132 + 8 * i;
          const std::uint16_t column_kind = w_.u16(e);
          if (column_kind == kColumnOfType) w_.type(e + 4);
          else if (column_kind == kColumnOfDomain || column_kind == kColumnOfComposite) w_.key(e + 4);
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
        if (w_.u16(128) == 2) key_list(132, 136);
        return;
      }
      case kCreateDefault: {
        words({48, 116});
        const TypeWord t = w_.type(120);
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
        const std::uint16_t n = w_.u16(packed::kViewColumnCount);
        for (std::size_t i = n; w_.ok() && i-- > 0;)
          if (const std::size_t at = w_.pointer(packed::kViewColumns + 4 * i, frame_)) w_.column_record(at);
        if (const std::size_t at = w_.pointer(packed::kViewWords, frame_))
          for (std::size_t i = n; w_.ok() && i-- > 0;) w_.u16_halves(at + 4 * i);
        return;
      }
      case kCreateVariable: {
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
        if (all_rows == 0) holder(packed::kUpdateHolder);
        const std::uint16_t n = w_.u16(packed::kUpdateSetCount);
        for (std::size_t i = n; w_.ok() && i-- > 0;) {
          const std::size_t e = packed::kUpdateSets + packed::kSetEntryBytes * i;
          w_.u16(e);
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
        return;  // the header alone
    }
  }

  ByteOrderWalk w_;
  std::span<std::uint8_t> m_;
  PointerFrame frame_;
};

}  // namespace

bool convert_request(std::span<std::uint8_t> message, const FieldCodec& codec) {
  return RequestConversion(message, codec).run();
}

}  // namespace brenvox::wire
