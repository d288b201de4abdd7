// DROP and RENAME requests of catalog objects: each object is checked
// against the user's standing, then changed through the catalog function
// of its kind.
#include <iterator>
#include <string>

#include "dataserver/catalog/catalog_objects.h"
#include "dataserver/catalog/default_catalog.h"
#include "dataserver/catalog/rule_catalog.h"
#include "dataserver/catalog/variable_catalog.h"
#include "dataserver/catalog/view_catalog.h"
#include "dataserver/catalog/domain_catalog.h"
#include "dataserver/catalog/key_index_catalog.h"
#include "dataserver/catalog/table_catalog.h"
#include "dataserver/server/database_access.h"
#include "dataserver/server/table_definitions.h"
#include "dataserver/store/database_names.h"
#include "engine/base/error_codes.h"
#include "engine/wire/message_header.h"
#include "engine/wire/opcodes.h"

namespace dataserver {
namespace {

using namespace brenvox::wire;

// Drop request: a count and the objects' keys.
constexpr std::size_t kDropCountAt = 52, kDropKeysAt = 56;
// Rename request: the object and its new name.
constexpr std::size_t kRenameKeyAt = 52, kRenameNameAt = 56, kRenameSize = 88;

using DropFunction = bool (*)(store::Connection* db, std::uint32_t id, std::string* error);

// The request kind that drops each object kind, and how.
struct KindDrop {
  std::uint8_t request;
  std::uint32_t kind;
  DropFunction drop;
};
// A row applies only when both its request and its kind fit, so a view's key sent under kDropTable
// finds no row and is refused. A new row is enough for the loop below to drop another kind, unless
// that kind also needs an in-use check.
constexpr KindDrop kDrops[] = {
    {brenvox::op::kDropTable, OK_TABLE, catalog::drop_table},
    {brenvox::op::kDropDomain, OK_DOMAIN, catalog::drop_domain},
    {brenvox::op::kDropKey, OK_KEY, catalog::drop_key},
    {brenvox::op::kDropIndex, OK_INDEX, catalog::drop_index},
    {brenvox::op::kDropView, OK_VIEW, catalog::drop_view},
    {brenvox::op::kDropDefault, OK_DEFAULT, catalog::drop_default},
    {brenvox::op::kDropRule, OK_RULE, catalog::drop_rule},
    {brenvox::op::kDropVariable, OK_VARIABLE, catalog::drop_variable},
};

}  // namespace

// The keys are handled in request order, each checked in full just before its own drop, so later
// checks run after the earlier drops on the same handle. A refusal stops the loop and undoes
// nothing here: the drops already made are left for the caller to deal with.
DefinitionOutcome drop_objects_change(DefinitionRequest& r) {
  const std::uint8_t request_kind = r.u8(brenvox::wire::kRequestKindOffset);
  const std::uint16_t count = r.u16(kDropCountAt);
  // The length has to cover the whole key array before the loop reads it: 3 keys need 56 + 4 * 3 =
  // 68 bytes. A count of zero is refused too, so an empty drop is not answered as done.
  if (count == 0 || !r.has(kDropKeysAt + 4 * std::size_t{count})) return definition_refused(brenvox::err::kIncorrectStatementSyntax, "short drop");
  for (std::uint16_t i = 0; i < count; ++i) {
    const ObjectKey key = r.u32(kDropKeysAt + 4 * i);
    const KindDrop* drop = nullptr;
    for (const KindDrop& d : kDrops)
      if (d.request == request_kind && d.kind == key_kind(key)) drop = &d;
    if (!drop) return definition_refused(brenvox::err::kUnknownObject, "no drop of kind " + std::to_string(key_kind(key)));
    // This comes before the in-use checks, so a user who may not change the object is not told
    // whether something uses it.
    if (auto refused = change_refusal(r, key)) return *refused;
    if (key_kind(key) == OK_DOMAIN && catalog::domain_in_use(r.database.db(), key_id(key)))
      return definition_refused(brenvox::err::kObjectInUse, "the domain is in use");
    if (key_kind(key) == OK_VARIABLE && catalog::variable_in_use(r.database.db(), key_id(key)))
      return definition_refused(brenvox::err::kObjectInUse, "a default or a domain uses the variable");
    std::string error;
    if (!drop->drop(r.database.db(), key_id(key), &error)) return definition_refused(brenvox::err::kResourcesUnavailable, error);
  }
  return {};
}

DefinitionOutcome rename_change(DefinitionRequest& r) {
  if (!r.has(kRenameSize)) return definition_refused(brenvox::err::kIncorrectStatementSyntax, "short rename");
  const ObjectKey key = r.u32(kRenameKeyAt);
  // The name field runs from 56 to the end of the request at 88, which gives it 32 bytes.
  const std::string name = r.name(kRenameNameAt);
  if (!valid_database_name(name)) return definition_refused(brenvox::err::kIncorrectStatementSyntax, "bad name");
  if (auto refused = change_refusal(r, key)) return *refused;
  store::Connection* db = r.database.db();
  const auto object = catalog::object_owner(db, key);
  // The lookup goes by the present owner and the new name, with no kind given and no exception for
  // the object being renamed.
  if (catalog::find_object(db, object->owner, name)) return definition_refused(brenvox::err::kObjectExists, name + " exists");
  std::string error;
  bool renamed = false;
  switch (key_kind(key)) {
    case OK_TABLE: renamed = catalog::rename_table(db, key_id(key), name, &error); break;
    // Keys and indexes share one function and pass the whole key, which still tells the two kinds
    // apart; tables pass the bare id.
    case OK_KEY:
    case OK_INDEX: renamed = catalog::rename_key_or_index(db, key, name, &error); break;
    default: renamed = catalog::rename_object(db, key, name, &error); break;
  }
  if (!renamed) return definition_refused(brenvox::err::kResourcesUnavailable, error);
  return {};
}

}  // namespace dataserver
