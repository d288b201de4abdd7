// Applying a data-definition request that the dataserver confirmed to the
// cached dictionary. The request the client sent is the change record; the
// server's result word is the id it gave an object it created. One applier
// per request kind, chosen from one table; kinds that never touch the
// cache answer 0, kinds without an applier -12453.
#pragma once

#include <cstdint>
#include <span>

#include "engine/dictionary/dictionary_area.h"
#include "engine/wire/data_definition_records.h"

namespace brenvox::dictionary {

// The bytes of a request body, read at offsets from the body start (after
// the 48-byte request header). Reads outside the body answer 0 or "".
class ChangeBody {
 public:
  explicit ChangeBody(std::span<const std::uint8_t> record);
  std::uint8_t u8(std::size_t at) const;
  std::uint16_t u16(std::size_t at) const;
  std::uint32_t u32(std::size_t at) const;
  // A zero-terminated name field of `size` bytes; cut at size - 1 when it
  // has no terminator.
  std::string text(std::size_t at, std::size_t size = 32) const;

 private:
  std::span<const std::uint8_t> body_;
};

// What an applier reads: the request as sent (its packed parts beside the
// fixed bytes) and the server's result word.
struct ChangeRecord {
  const DataDefinitionStatement& request;
  ChangeBody body;
  std::uint32_t result_word = 0;
};

// 0 once applied, else the error word (the code in the low half).
using ChangeApplier = wire::ErrorWord (*)(DictionaryArea& dictionary, const ChangeRecord& change);

// Applies the request of its kind (the request's byte 46) to the
// dictionary of the database the body's first word names.
wire::ErrorWord dd_apply_change(DictionaryArea& dictionary, const DataDefinitionStatement& request,
                                std::uint32_t result_word);

// The appliers, by the kind of request they apply.
wire::ErrorWord dd_define_table(DictionaryArea& dictionary, const ChangeRecord& change);
wire::ErrorWord dd_drop_table(DictionaryArea& dictionary, const ChangeRecord& change);
wire::ErrorWord dd_change_table(DictionaryArea& dictionary, const ChangeRecord& change);
wire::ErrorWord dd_rename_object(DictionaryArea& dictionary, const ChangeRecord& change);
wire::ErrorWord dd_define_domain(DictionaryArea& dictionary, const ChangeRecord& change);
wire::ErrorWord dd_drop_domain(DictionaryArea& dictionary, const ChangeRecord& change);
wire::ErrorWord dd_define_key(DictionaryArea& dictionary, const ChangeRecord& change);
wire::ErrorWord dd_drop_key(DictionaryArea& dictionary, const ChangeRecord& change);
wire::ErrorWord dd_define_index(DictionaryArea& dictionary, const ChangeRecord& change);
wire::ErrorWord dd_drop_index(DictionaryArea& dictionary, const ChangeRecord& change);
wire::ErrorWord dd_define_default(DictionaryArea& dictionary, const ChangeRecord& change);
wire::ErrorWord dd_define_rule(DictionaryArea& dictionary, const ChangeRecord& change);
wire::ErrorWord dd_define_view(DictionaryArea& dictionary, const ChangeRecord& change);
wire::ErrorWord dd_define_variable(DictionaryArea& dictionary, const ChangeRecord& change);
wire::ErrorWord dd_drop_defaults(DictionaryArea& dictionary, const ChangeRecord& change);
wire::ErrorWord dd_drop_rules(DictionaryArea& dictionary, const ChangeRecord& change);
wire::ErrorWord dd_drop_views(DictionaryArea& dictionary, const ChangeRecord& change);
wire::ErrorWord dd_drop_variables(DictionaryArea& dictionary, const ChangeRecord& change);

// Shared by the appliers: the objects a drop request lists (count at body
// 4, keys from body 8).
std::vector<ObjectKey> dropped_objects(const ChangeBody& body);
// A new record of the kind for a creation request: the request's owner and
// object names, the server's id and the creator, room for the body; 0 when
// the pool is full.
std::uint32_t new_created_record(DictionaryArea& dictionary, const ChangeRecord& change, std::uint32_t kind,
                                 std::size_t body_size);

}  // namespace brenvox::dictionary
