// Byte-order conversion of a dictionary buffer: its header, every record
// reached from the key-ordered object array, both arrays and the privilege
// block. Pointers are converted as numbers but not relocated: the open-time
// check relocates and validates the converted buffer as it does any other.
// The user's database-privilege word at 72 is a plain 32-bit number (its
// rights lie in several bytes, the DBA level among them), not a flag word.
// A view's packed query is opaque here and left as it is.
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "engine/wire/byte_order_conversion.h"
#include "engine/wire/byte_order_walk.h"
#include "engine/wire/dictionary_layout.h"

namespace brenvox::wire {
namespace {

using namespace dict;

// Converts the buffer in place, starting with the header because the base, pool size, object count
// and privilege length read there locate everything else. run() then converts both arrays, walks
// the records, and ends with the queued defaults and the privilege block. Fields go through one
// ByteOrderWalk, whose failure lasts: counted loops stop on it and run() answers it. visited_
// keeps the offsets already taken, since converting a field twice would spoil it, and types_
// carries type words from columns and domains to the defaults that need them.
constexpr std::size_t kHeaderWords[] = {kDatabaseNumber, kResult, kAbortTime, kUserId, kDatabasePrivileges};
constexpr std::size_t kAreaWords[] = {kMoveCounter, 4, kLayoutPointer1, kLayoutPointer2, kRemovalCounter,
                                      kPoolUsed, kPoolCapacity, kLayoutPool, kLayoutPoolUsed, kLayoutPoolCapacity,
                                      kNameCache, kKeyCache, kArrayByName, kArrayByKey, kArrayCapacity};
constexpr std::size_t kAreaHalves[] = {kUserCount, kObjectCount, kTableCount, kViewCount};
constexpr std::size_t kViewHalves[] = {kViewCheckOption, kViewResultField, kViewSimpleCount, kViewCompositeCount};
constexpr std::size_t kDomainFirstType = kDomainComponents + kComponentType;

class DictionaryConversion {
 public:
  DictionaryConversion(std::span<std::uint8_t> b, const FieldCodec& codec) : w_(b, codec) {}

  bool run() {
    // The area header ends at 84 + 68 = 152, so a shorter buffer is refused before its first field
    // is converted.
    if (!w_.has(kArea, kAreaHeaderSize)) return false;
    for (std::size_t at : kHeaderWords) w_.u32(at);
    const std::uint32_t base = w_.u32(kBase);
    const std::uint32_t privilege_length = w_.u32(kPrivilegeLength);
    std::uint32_t used = 0, n = 0;
    for (std::size_t at : kAreaWords) {
      const std::uint32_t v = w_.u32(kArea + at);
      if (at == kPoolUsed) used = v;
    }
    for (std::size_t at : kAreaHalves) {
      const std::uint16_t v = w_.u16(kArea + at);
      if (at == kObjectCount) n = v;
    }
    // A pointer equal to the base names offset 24; with base 0x00100000, pointer 0x00100054 names
    // 24 + 84 = 108.
    frame_ = {kDatabaseNumber, base};
    // The arrays are found from the pool's used size, not from the array pointers in the area
    // header. With 1000 bytes used and 10 objects they start at 1084 and 1124, and the privilege
    // block at 1164.
    const std::size_t arrays = kArea + std::size_t{used};
    if (!w_.has(arrays, 8ull * n + privilege_length)) return false;
    // The first array is converted as plain numbers and only the second is followed, so a record
    // listed in both is not visited twice.
    for (std::size_t i = 0; w_.ok() && i < n; ++i) w_.u32(arrays + 4 * i);
    std::vector<std::size_t> records;
    for (std::size_t i = 0; w_.ok() && i < n; ++i)
      if (const std::size_t at = w_.pointer(arrays + 4ull * n + 4 * i, frame_)) records.push_back(at);
    for (std::size_t at : records) record(at);
    // Defaults take their value's type from a column or domain converted above.
    for (const auto& [body, link] : defaults_) default_value(body, link);
    if (privilege_length != 0) privileges(arrays + 8ull * n);
    return w_.ok();
  }

 private:
  // Claims an offset for conversion. A second claim fails the whole walk instead of being skipped,
  // so two pointers may not lead to the same record, array or column.
  bool once(std::size_t at) { return visited_.insert(at).second || w_.fail(); }

  void record(std::size_t at) {
    if (!once(at)) return;
    const std::uint32_t kind = key_kind(w_.key(at + kRecordKey));
    w_.u32(at + kRecordOwner);
    w_.u32(at + kRecordCreator);
    w_.u32(at + kRecordName);
    const std::size_t body = at + kRecordHeaderSize;
    switch (kind) {
      case OK_TABLE: table(body); break;
      case OK_VIEW: view(body); break;
      case OK_DOMAIN: domain(body); break;
      // The value's type may belong to a record not reached yet, so the body is queued together
      // with its link, which is converted here and must not go through the walk again.
      case OK_DEFAULT: defaults_.emplace_back(body, w_.u16(body + kDefaultLink)); break;
      case OK_RULE:
        w_.u32(body + kRuleOwner);
        w_.u32(body + kRuleExpression);  // a remote dictionary carries no expression
        w_.u16(body + kRuleOwnerKind);
        break;
      case OK_KEY: {
        w_.object_key(body + kKeyTable);
        const std::uint16_t count = w_.u16(body + kKeyReferencedCount);
        for (std::size_t i = 0; w_.ok() && i < count; ++i) w_.u32(body + kKeyReferenced + 4 * i);
        break;
      }
      case OK_INDEX:
        w_.u16(body + kIndexPosition);
        // The form byte decides which fields are converted: a domain index has its description
        // key, other forms the table key and the column list.
        if (w_.byte(body + kIndexForm) == kIndexOnDomain) {
          w_.key(body + kIndexDescription);
        } else {
          w_.key(body + kIndexTable);
          const std::uint16_t count = w_.u16(body + kIndexColumnCount);
          for (std::size_t i = 0; w_.ok() && i < count; ++i) w_.u16(body + kIndexColumns + 2 * i);
        }
        break;
      case OK_VARIABLE:
        w_.type(body + kVariableType);
        w_.u32(body + kVariableCollation);
        break;
      default:
        w_.fail();
    }
  }


  // A pointer array of count entries, each converted; answers the entries.
  std::vector<std::size_t> pointer_array(std::size_t field, std::size_t count) {
    std::vector<std::size_t> out;
    const std::size_t at = w_.pointer(field, frame_);
    // A null pointer gives an empty list whatever the count; null entries inside an array come
    // back as 0, which column() skips.
    if (at == 0 || !once(at)) return out;
    for (std::size_t i = 0; w_.ok() && i < count; ++i) out.push_back(w_.pointer(at + 4 * i, frame_));
    return out;
  }

  void component(std::size_t at) {
    // Keyed by the component's start, the offset default_value() rebuilds from its target.
    types_[at] = w_.type(at + kComponentType);
    w_.u32(at + kComponentDomain);
    w_.u16(at + kComponentKind);
    w_.u16(at + kComponentNullsOk);
  }

  void column(std::size_t at) {
    if (at == 0 || !once(at)) return;
    w_.u32(at + kColumnName);
    w_.u32(at + kColumnDefault);
    component(at + kColumnComponent);
    w_.u16(at + kColumnNumber);
    const std::uint16_t count = w_.u16(at + kColumnComponentCount);
    for (std::size_t i = 0; w_.ok() && i < count; ++i) w_.u32(at + kColumnComponents + 4 * i);
  }

  void table(std::size_t body) {
    w_.u32(body + kTableRule);
    const std::uint16_t keys = w_.u16(body + kTableKeyCount), indexes = w_.u16(body + kTableIndexCount);
    const std::uint16_t simple = w_.u16(body + kTableSimpleCount);
    const std::size_t total = simple + std::size_t{w_.u16(body + kTableCompositeCount)};
    // Key, index and by-name entries are converted but not followed: key and index records are
    // reached through the object array, and a column met again by name would fail once().
    pointer_array(body + kTableKeys, keys);
    pointer_array(body + kTableIndexes, indexes);
    for (std::size_t c : pointer_array(body + kTableColumns, total)) column(c);
    pointer_array(body + kTableColumnsByName, total);
    w_.u32(body + kTableLocalLayout);
  }

  void view(std::size_t body) {
    // The packed query stays as the dataserver wrote it: the client never
    // reads it, since the dataserver expands views itself.
    w_.u32(body + kViewQuery);
    std::uint16_t simple = 0;
    for (std::size_t at : kViewHalves) {
      const std::uint16_t v = w_.u16(body + at);
      if (at == kViewSimpleCount) simple = v;
    }
    // Each simple column has a 4-byte source of two 16-bit numbers, converted as halves because
    // swapping it as one word would also exchange the two.
    if (const std::size_t sources = w_.pointer(body + kViewSources, frame_); sources != 0 && once(sources))
      for (std::size_t i = 0; w_.ok() && i < simple; ++i) w_.u16_halves(sources + 4 * i);
    for (std::size_t c : pointer_array(body + kViewColumns, simple)) column(c);
    w_.u32(body + kViewLocalField);
  }

  void domain(std::size_t body) {
    w_.u32(body + kDomainRule);
    w_.u32(body + kDomainDefault);
    w_.key(body + kDomainCollation);
    const std::uint16_t count = w_.u16(body + kDomainComponentCount);
    for (std::size_t i = 0; w_.ok() && i < count; ++i) component(body + kDomainComponents + kComponentSize * i);
  }

  void default_value(std::size_t body, std::uint16_t link) {
    const std::uint16_t kind = w_.u16(body + kDefaultKind);
    const std::size_t target = w_.pointer(body + kDefaultTarget, frame_);
    if (kind == kDefaultCounter) w_.key(body + kDefaultValue);
    if (kind != kDefaultValueKind || target == 0) return;
    // With a nonzero link the target is taken as a column record, its component 8 bytes in. With 0
    // it is taken as a domain's body: a domain record at 200 has its body at 216 and its first
    // component at 216 + 20 = 236.
    const auto type = types_.find(link != 0 ? target + kColumnComponent : target + kDomainFirstType - kComponentType);
    if (type == types_.end()) return void(w_.fail());
    w_.typed_value(body + kDefaultValue, type->second);
  }

  void privileges(std::size_t block) {
    const std::uint16_t grants = w_.u16(block + kGrantCount);
    // Runs from the last grant down, so a count that reaches past the buffer fails on the first
    // entry tried.
    for (std::size_t i = grants; w_.ok() && i-- > 0;) {
      const std::size_t g = block + kGrants + kGrantSize * i;
      w_.key(g + kGrantKey);
      w_.flag_bits(g + kGrantWord);
      const std::uint32_t list = w_.u32(g + kGrantColumns);
      // The column list's offset counts from the start of the block, not from the pointer base; 0
      // means the grant has no list.
      if (list == 0 || !once(block + list)) continue;
      const std::uint16_t count = w_.u16(block + list + kColumnGrantCount);
      for (std::size_t j = 0; w_.ok() && j < count; ++j) {
        const std::size_t c = block + list + kColumnGrants + kColumnGrantSize * j;
        w_.u16(c + kColumnGrantNumber);
        w_.flag_bits(c + kColumnGrantWord);
      }
    }
  }

  ByteOrderWalk w_;
  PointerFrame frame_;
  std::unordered_set<std::size_t> visited_;
  std::unordered_map<std::size_t, TypeWord> types_;  // type-component offset -> host type word
  std::vector<std::pair<std::size_t, std::uint16_t>> defaults_;
};

}  // namespace

// After false the buffer may be partly converted, so it can be neither used nor converted again.
bool convert_dictionary_buffer(std::span<std::uint8_t> reply, const FieldCodec& codec) {
  return DictionaryConversion(reply, codec).run();
}

}  // namespace brenvox::wire
