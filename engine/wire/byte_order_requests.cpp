// Which fields of each request kind a byte-order conversion touches, read
// off the request layouts (message_header.h, packed_layout.h,
// definition_request_layout.h, user_requests.h and the others named below).
// Requests carry their packed statement records, whose trees are converted
// in place. Counts are read through the walk, which answers them in the
// host's order whichever way it converts; the entries they count are
// converted from the last to the first.
#include "engine/wire/byte_order_conversion.h"

#include "engine/wire/byte_order_walk.h"
#include "engine/wire/database_list_request.h"
#include "engine/wire/definition_request_layout.h"
#include "engine/wire/dictionary_layout.h"
#include "engine/wire/login_message.h"
#include "engine/wire/long_value_request.h"
#include "engine/wire/message_header.h"
#include "engine/wire/opcodes.h"
#include "engine/wire/packed_layout.h"
#include "engine/wire/token_text.h"
#include "engine/wire/user_requests.h"

namespace brenvox::wire {
namespace {

namespace ddl = definition;
namespace ur = user_request;

// The header's 32-bit words. The release riding along
// (kRequestReleaseOffset) and every statement id in a body stay in the
// dataserver's order.
constexpr std::size_t kRequestHeaderWords[] = {kRequestBaseOffset,        kRequestReservedOffset,
                                               kRequestLengthOffset,      kRequestCapacityOffset,
                                               kRequestLockTimeoutOffset, kRequestAbortTimeOffset,
                                               kRequestDatabaseOffset};

// Request kinds without an opcode of their own in the statement table.

// A server call: three 32-bit words and a 16-bit one, then one argument
// (its type word and a typed value).
constexpr std::size_t kCallWordAt = 80, kCallHalfAt = 84, kCallSecondWordAt = 88, kCallThirdWordAt = 92;
constexpr std::size_t kCallTypeAt = 96, kCallValueAt = 100;

class RequestConversion {
 public:
  RequestConversion(std::span<std::uint8_t> m, const FieldCodec& codec) : w_(m, codec), m_(m) {}

  bool run() {
    if (m_.size() < kRequestBodyOffset) return false;
    header();
    body(m_[kRequestKindOffset], m_[kRequestFormOffset]);
    return w_.ok();
  }

 private:
  void header() {
    std::uint32_t base = 0;
    for (std::size_t at : kRequestHeaderWords) {
      const std::uint32_t v = w_.u32(at);
      if (at == kRequestBaseOffset) base = v;
    }
    // The base names the first byte sent, which follows the transport area.
    frame_ = {kMessageTransportBytes, base};
  }

  void body(std::uint8_t kind, std::uint8_t form) {
    using namespace op;
    switch (kind) {
      case request_kind::kLoginTextOrLongValue: return text_request(form);
      case kOpenDatabase:
      case request_kind::kOpenDatabaseAgain: return words({ddl::kOpenRoomAt});
      case kCloseDatabase: return words({ddl::kCloseDatabaseAt});
      case request_kind::kServerCall: return server_call();
      case kDescribeDatabases: return database_list();
      case kComment: return comment();
      case kCreateDomain: return create_domain();
      case kDropDomain:
      case kDropTable:
      case kDropKey:
      case kDropDefault:
      case kDropIndex:
      case kDropRule:
      case kDropView:
      case kDropVariable:
      case kDropObject: return drop();
      case kCreateTable: return create_table();
      case kAlterTable: return alter_table();
      case kBackupTable:
      case kCheckTable:
      case kOpenTable:
      case kCloseTable:
      case kRename: return object_request();
      case kCreateKey: return create_key();
      case kCreateDefault: return create_default();
      case kCreateIndex: return create_index();
      case kCreateRule: return create_rule();
      case kCreateView: return create_view();
      case kCreateVariable: return create_variable();
      case kSetVariable: return set_variable();
      case kAddUser:
      case kAlterUser: return user_entries();
      case kRemoveUser:
      case kCreateGroup:
      case kDropGroup: return name_list();
      case kAddToGroup:
      case kRemoveFromGroup: return group_members();
      case kGrant:
      case kRevoke: return grant();
      case kSelect: return select();
      case kUpdate: return update();
      case kDelete: return delete_rows();
      case kInsert: return insert();
      default: return;  // the header alone
    }
  }

  // Kind 0: the login request, a statement's token text or a long-value
  // segment, by the form; any other form has the header alone.
  void text_request(std::uint8_t form) {
    if (form == kLoginRequestForm) words({kLoginVersionOffset});
    if (form == kTokenTextForm) w_.token_text(kRequestBodyOffset);
    if (form == kLongValueRequestForm) words({kLongSegmentOffsetOffset, kLongSegmentLengthOffset});
  }

  void server_call() {
    words({kCallWordAt});
    halves({kCallHalfAt});
    words({kCallSecondWordAt, kCallThirdWordAt});
    const TypeWord t = w_.type(kCallTypeAt);
    w_.typed_value(kCallValueAt, t);
  }

  void database_list() {
    words({kListReplySizeAt, kListRowLengthAt});
    for (std::size_t c = 0; c < kListColumnCount; ++c) w_.u16(kListPositionsAt + 2 * c);
    for (std::size_t c = 0; c < kListColumnCount; ++c) w_.u16_halves(kListOffsetPairsAt + kListPairBytes * c);
  }

  void comment() {
    object_request();
    words({ddl::kCommentLengthAt});
    halves({ddl::kCommentColumnAt});
  }

  void create_domain() {
    creation_frame();
    const std::uint16_t n = w_.u16(ddl::kDomainCountAt);
    w_.key(ddl::kDomainCollationAt);
    for (std::size_t i = n; w_.ok() && i-- > 0;) {
      const std::size_t e = ddl::kDomainComponentsAt + ddl::kDomainComponentBytes * i;
      const std::uint16_t component_kind = w_.u16(e + ddl::kComponentKind);
      if (component_kind == kColumnOfType) w_.type(e + ddl::kComponentTypeOrKey);
      else if (component_kind == kColumnOfDomain || component_kind == kColumnOfComposite)
        w_.key(e + ddl::kComponentTypeOrKey);
    }
  }

  void drop() {
    words({ddl::kDatabaseAt});
    key_list(ddl::kDropCountAt, ddl::kDropKeysAt);
  }

  void create_table() {
    creation_frame();
    column_records(packed::kTableColumnCount, packed::kTableColumns);
  }

  void alter_table() {
    words({ddl::kDatabaseAt});
    w_.key(ddl::kAlterTableAt);
    const std::uint16_t action = w_.u16(ddl::kAlterActionAt);
    if (action == ddl::kAlterAdd) w_.column_record(ddl::kAlterColumnAt);
    else if (action == ddl::kAlterDrop || action == ddl::kAlterRename) halves({ddl::kAlterColumnAt});
  }

  // A request on one object of a database.
  void object_request() {
    words({ddl::kDatabaseAt});
    w_.key(ddl::kObjectKeyAt);
  }

  void create_key() {
    creation_frame();
    w_.key(ddl::kKeyTableAt);
    halves({ddl::kKeyColumnAt});
    if (w_.u16(ddl::kKeyTypeAt) == ddl::kKeyForeign) key_list(ddl::kKeyReferenceCountAt, ddl::kKeyReferencesAt);
  }

  void create_default() {
    creation_frame();
    const TypeWord t = w_.type(ddl::kDefaultTypeAt);
    const std::uint16_t for_column = w_.u16(ddl::kDefaultForColumnAt), kind = w_.u16(ddl::kDefaultKindAt);
    if (for_column == ddl::kDefaultForObject || for_column == ddl::kDefaultForColumn) w_.key(ddl::kDefaultOwnerAt);
    if (for_column == ddl::kDefaultForColumn) halves({ddl::kDefaultColumnAt});
    words({ddl::kDefaultTextPointerAt});
    if (kind == dict::kDefaultCounter) w_.key(ddl::kDefaultKindFields);
    if (kind == dict::kDefaultValueKind) w_.typed_value(ddl::kDefaultKindFields, t);
  }

  void create_index() {
    creation_frame();
    if (w_.byte(ddl::kIndexFormAt) == ddl::kIndexOnTable) {
      w_.key(ddl::kIndexTableAt);
      u16_list(ddl::kIndexCountAt, ddl::kIndexColumnsAt);
    } else {
      w_.key(ddl::kIndexDomainAt);
    }
  }

  void create_rule() {
    creation_frame();
    halves({ddl::kRuleForTableAt});
    w_.key(ddl::kRuleOwnerAt);
    words({packed::kRuleTreeSize});
    w_.value_tree(packed::kRuleTree, frame_);
    words({packed::kRuleText});
  }

  void create_view() {
    creation_frame();
    words({ddl::kViewCheckAt, packed::kViewTreeSize});
    holder(packed::kViewHolder);
    words({packed::kViewText});
    halves({ddl::kViewSlotsAt});
    const std::uint16_t n = column_records(packed::kViewColumnCount, packed::kViewColumns);
    if (const std::size_t at = w_.pointer(packed::kViewWords, frame_))
      for (std::size_t i = n; w_.ok() && i-- > 0;) w_.u16_halves(at + 4 * i);
  }

  void create_variable() {
    const TypeWord t = w_.type(ddl::kVariableTypeAt);
    creation_frame();
    words({ddl::kVariableTextPointerAt});
    w_.typed_value(ddl::kVariableNullAt, t);
  }

  void set_variable() {
    const TypeWord t = w_.type(ddl::kSetTypeAt);
    words({ddl::kSetDatabaseAt});
    w_.key(ddl::kSetKeyAt);
    w_.typed_value(ddl::kSetNullAt, t);
  }

  // ADD USER, ALTER USER: in each entry only the abort time is a number.
  void user_entries() {
    words({ur::kDatabaseAt, ur::kSessionUserAt});
    const std::uint16_t n = w_.u16(ur::kCountAt);
    for (std::size_t i = n; w_.ok() && i-- > 0;) words({ur::kEntriesAt + ur::kUserEntryBytes * i + ur::kEntryAbortTime});
  }

  // REMOVE USER, CREATE GROUP, DROP GROUP: the names are text.
  void name_list() {
    words({ur::kDatabaseAt, ur::kSessionUserAt});
    halves({ur::kCountAt});
  }

  void group_members() {
    words({ur::kDatabaseAt});
    halves({ur::kMemberCountAt});
  }

  void grant() {
    words({ur::kDatabaseAt, ur::kSessionUserAt});
    halves({ur::kGrantOptionAt, packed::kPrivilegeEntryCount});
    if (w_.u16(ur::kObjectFormAt) != ur::kObjectForm) return;
    w_.flag_bits(ur::kPrivilegesAt);
    w_.key(ur::kObjectAt);
    pointed_u16_list(packed::kPrivilegeColumnCount, packed::kPrivilegeColumns);
  }

  void select() {
    halves({packed::kSelectForUpdate});
    words({packed::kSelectReplySize, packed::kSelectRowLimit});
    holder(packed::kSelectHolder);
  }

  void update() {
    table_reference();
    if (w_.u16(packed::kUpdateAllRows) == 0) holder(packed::kUpdateHolder);
    const std::uint16_t n = w_.u16(packed::kUpdateSetCount);
    for (std::size_t i = n; w_.ok() && i-- > 0;) {
      const std::size_t e = packed::kUpdateSets + packed::kSetEntryBytes * i;
      w_.u16(e + packed::kSetColumn);
      w_.value_tree(e + packed::kSetValue, frame_);
    }
  }

  void delete_rows() {
    table_reference();
    if (w_.u16(packed::kDeleteAllRows) == 0) holder(packed::kDeleteHolder);
  }

  void insert() {
    table_reference();
    if (w_.u16(packed::kInsertSource) == packed::kInsertFromQuery) {
      holder(packed::kInsertHolder);
      u16_list(packed::kInsertTargetCount, packed::kInsertTargets);
      return;
    }
    halves({packed::kInsertEncoded});
    const std::uint16_t n = w_.u16(packed::kInsertReturningCount);
    words({packed::kInsertRowPrefix});
    halves({packed::kInsertRowField});
    pointed_u16_list(n, packed::kInsertReturning);
  }

  // The fields every CREATE shares that are numbers: the database and the
  // session user (the names are text).
  void creation_frame() { words({ddl::kDatabaseAt, ddl::kUserIdAt}); }

  // The database and table key that UPDATE, DELETE and INSERT start with.
  void table_reference() {
    words({packed::kTableDatabase});
    w_.key(packed::kTableKey);
  }

  void words(std::initializer_list<std::size_t> at) {
    for (std::size_t a : at) w_.u32(a);
  }
  void halves(std::initializer_list<std::size_t> at) {
    for (std::size_t a : at) w_.u16(a);
  }
  // A 16-bit count at count_at and that many keys from keys_at.
  void key_list(std::size_t count_at, std::size_t keys_at) {
    const std::uint16_t n = w_.u16(count_at);
    for (std::size_t i = n; w_.ok() && i-- > 0;) w_.key(keys_at + ddl::kKeyBytes * i);
  }
  void u16_list(std::size_t count_at, std::size_t fields_at) {
    const std::uint16_t n = w_.u16(count_at);
    for (std::size_t i = n; w_.ok() && i-- > 0;) w_.u16(fields_at + 2 * i);
  }
  // A 16-bit count at count_at and a pointer at pointer_at to that many
  // 16-bit fields; the fields are converted before the pointer.
  void pointed_u16_list(std::size_t count_at, std::size_t pointer_at) {
    pointed_u16_list(w_.u16(count_at), pointer_at);
  }
  void pointed_u16_list(std::uint16_t n, std::size_t pointer_at) {
    if (const std::size_t at = w_.pointer(pointer_at, frame_))
      for (std::size_t i = n; w_.ok() && i-- > 0;) w_.u16(at + 2 * i);
  }
  void holder(std::size_t pointer_field) {
    if (const std::size_t at = w_.pointer(pointer_field, frame_)) w_.expr_holder(at, frame_);
  }
  // A 16-bit count at count_at and that many pointers from pointers_at to
  // column records; answers the count.
  std::uint16_t column_records(std::size_t count_at, std::size_t pointers_at) {
    const std::uint16_t n = w_.u16(count_at);
    for (std::size_t i = n; w_.ok() && i-- > 0;)
      if (const std::size_t at = w_.pointer(pointers_at + packed::kPointerBytes * i, frame_)) w_.column_record(at);
    return n;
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
