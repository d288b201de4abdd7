// The change dispatch: finds the applier of a request kind and checks that
// the request is for the dictionary it is applied to.
#include "engine/dictionary/dictionary_changes.h"

#include <algorithm>
#include <cstring>

#include "engine/base/error_codes.h"
#include "engine/wire/byte_fields.h"
#include "engine/wire/dictionary_layout.h"
#include "engine/wire/opcodes.h"

namespace brenvox::dictionary {
namespace {

// Routes a confirmed data-definition request to the function that repeats its effect on the cached
// dictionary. The kind byte is read from the raw record and looked up in one table; the body is
// then wrapped for bounds-checked reads, its database number is compared with the dictionary's,
// and the applier's error word is passed back. The two helpers at body level serve the appliers,
// one listing the keys to drop, the other starting the record of a new object.
constexpr std::size_t kRequestHeaderBytes = 48;
constexpr std::size_t kRequestKindAt = 46;
// From here on offsets count from the body, unlike the kind's, which counts from the start of the
// record: body offset 0 is record byte 48.
constexpr std::size_t kDatabaseNumberAt = 0;
constexpr std::size_t kDropCountAt = 4, kDropKeysAt = 8;
// Each name field takes 32 bytes, so the owner starts at 4 + 32 = 36 and the creator follows at
// 68.
constexpr std::size_t kObjectNameAt = 4, kOwnerNameAt = 36, kCreatorIdAt = 68;  // of a creation

struct KindApplier {
  std::uint8_t kind;
  ChangeApplier applier;  // null: the request does not touch the cache
};

// A null applier and a missing row differ: the first succeeds without touching the cache, the
// second is reported as not implemented.
constexpr KindApplier kAppliers[] = {
    {op::kComment, nullptr},
    {op::kCreateDomain, dd_define_domain},
    {op::kDropDomain, dd_drop_domain},
    {op::kCreateTable, dd_define_table},
    {op::kDropTable, dd_drop_table},
    {op::kAlterTable, dd_change_table},
    {op::kReorg, nullptr},
    {op::kCreateKey, dd_define_key},
    {op::kDropKey, dd_drop_key},
    {op::kCreateIndex, dd_define_index},
    {op::kDropIndex, dd_drop_index},
    {op::kCreateDefault, dd_define_default},
    {op::kCreateRule, dd_define_rule},
    {op::kCreateView, dd_define_view},
    {op::kCreateVariable, dd_define_variable},
    {op::kDropDefault, dd_drop_defaults},
    {op::kDropRule, dd_drop_rules},
    {op::kDropView, dd_drop_views},
    {op::kDropVariable, dd_drop_variables},
    {op::kSetVariable, nullptr},
    {op::kRename, dd_rename_object},
    {op::kAddUser, nullptr},
    {op::kAlterUser, nullptr},
    {op::kRemoveUser, nullptr},
    {op::kAddToGroup, nullptr},
    {op::kRemoveFromGroup, nullptr},
    {op::kCreateGroup, nullptr},
    {op::kDropGroup, nullptr},
    {op::kGrant, nullptr},
    {op::kRevoke, nullptr},
};

}  // namespace

// A record of 48 bytes or fewer gives an empty body, from which numbers read as 0 and text as
// empty.
ChangeBody::ChangeBody(std::span<const std::uint8_t> record)
    : body_(record.size() > kRequestHeaderBytes ? record.subspan(kRequestHeaderBytes)
                                                : std::span<const std::uint8_t>()) {}

std::uint8_t ChangeBody::u8(std::size_t at) const { return at < body_.size() ? body_[at] : 0; }
std::uint16_t ChangeBody::u16(std::size_t at) const {
  return at + 2 <= body_.size() ? wire::load_u16(body_.data() + at, wire::host_order()) : 0;
}
std::uint32_t ChangeBody::u32(std::size_t at) const {
  return at + 4 <= body_.size() ? wire::load_u32(body_.data() + at, wire::host_order()) : 0;
}
std::string ChangeBody::text(std::size_t at, std::size_t size) const {
  if (at >= body_.size() || size == 0) return {};
  // The room is limited by both the field and the body: in a 40-byte body, a 32-byte field at 36
  // has min(31, 4) = 4 bytes to look through.
  const std::size_t room = std::min(size - 1, body_.size() - at);
  const auto* start = reinterpret_cast<const char*>(body_.data() + at);
  return std::string(start, strnlen(start, room));
}

std::vector<ObjectKey> dropped_objects(const ChangeBody& body) {
  std::vector<ObjectKey> keys;
  // Key i lies at 8 + 4 * i, so the third is at 16. A count that runs past the body adds keys of
  // 0.
  for (std::size_t i = 0, n = body.u16(kDropCountAt); i < n; ++i) keys.push_back(body.u32(kDropKeysAt + 4 * i));
  return keys;
}

// The record is built in the pool but is in neither array yet; lookups find it only after
// insert_object. Its key must be set before that, since the insert sorts by it.
std::uint32_t new_created_record(DictionaryArea& d, const ChangeRecord& change, std::uint32_t kind,
                                 std::size_t body_size) {
  using namespace wire::dict;
  const std::string owner = change.body.text(kOwnerNameAt), name = change.body.text(kObjectNameAt);
  const std::uint32_t record = d.pool_alloc(kRecordHeaderSize + body_size);
  if (record == 0 || d.set_record_names(record, owner.c_str(), name.c_str()) != 0) return 0;
  d.store_u32(record + kRecordKey, wire::make_object_key(kind, change.result_word));
  d.store_u32(record + kRecordCreator, change.body.u32(kCreatorIdAt));
  return record;
}

wire::ErrorWord dd_apply_change(DictionaryArea& dictionary, const DataDefinitionStatement& request,
                                std::uint32_t result_word) {
  const std::uint8_t kind = request.record.size() > kRequestKindAt ? request.record[kRequestKindAt] : 0;
  const auto* entry = std::find_if(std::begin(kAppliers), std::end(kAppliers),
                                   [kind](const KindApplier& a) { return a.kind == kind; });
  if (entry == std::end(kAppliers)) return wire::error_word(0, err::kDictionaryUpdateNotImplemented);
  // Answered before the database check, so these kinds succeed whichever database the body names.
  if (!entry->applier) return 0;
  const ChangeRecord change{request, ChangeBody(request.record), result_word};
  if (change.body.u32(kDatabaseNumberAt) != dictionary.database_number())
    return wire::error_word(0, err::kDatabaseNotOpen);
  return entry->applier(dictionary, change);
}

}  // namespace brenvox::dictionary
