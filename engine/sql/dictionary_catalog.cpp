// Tables, columns and read rights for the SQL compilers, from the open
// databases' dictionaries.
#include "engine/sql/dictionary_catalog.h"

#include <cstring>

#include "engine/base/error_codes.h"
#include "engine/base/names.h"
#include "engine/cursors/remote_long_values.h"
#include "engine/dictionary/dictionary_accessors.h"
#include "engine/dictionary/dictionary_area.h"
#include "engine/dictionary/dictionary_lookups.h"
#include "engine/dictionary/privileges.h"
#include "engine/net/dbms_connections.h"
#include "engine/session/session.h"
#include "engine/sql/dictionary_access_facts.h"
#include "engine/sql/kept_long_conversions.h"
#include "engine/sql/object_references.h"
#include "engine/values/runtime_hooks.h"
#include "engine/wire/opcodes.h"

namespace brenvox::sql {
namespace {

// Raises a privilege violation word with its missing privilege's code as
// the second code, which tells the refusal ("Select privilege required on
// water!op1.meters").
bool passes(dictionary::code::ErrorWord violation, const std::string& shown_name) {
  // A zero word means the right is granted, and nothing is raised.
  if (!violation) return true;
  raise_word(violation, shown_name);
  return false;
}

// A name without its owner is the user's own object, else the first
// object of that name.
bool find_object(const dictionary::DatabaseUserEntry& user, const char* creator, const std::string& owner,
                 const std::string& name, ObjectKey* key) {
  // A given owner is binding: if that owner has no such object, the lookup fails without trying
  // other owners.
  if (!owner.empty()) return dictionary::lookup_object(user, owner.c_str(), name.c_str(), key) == 0;
  if (dictionary::lookup_object(user, creator, name.c_str(), key) == 0) return true;
  // The scan takes the first name match whatever kind of object it is; find() then refuses one it
  // can't use.
  for (std::uint32_t at : user.dictionary->by_name()) {
    const wire::RecordView r = user.dictionary->record(at);
    if (names_differ(r.name(), name.c_str()) == 0) {
      *key = r.key();
      return true;
    }
  }
  return false;
}

}  // namespace

// Right 0 skips the table-level check in find(); read rights are asked for column by column
// through may_read_column.
bool DictionaryCatalog::find_table(const std::string& database, const std::string& owner, const std::string& name,
                                   CatalogTable& out) {
  return find(database, owner, name, Use::read, 0, out);
}

// The right is checked here for the table as a whole, and Use::change keeps views out.
bool DictionaryCatalog::find_target_table(const std::string& database, const std::string& owner,
                                          const std::string& name, std::uint32_t right, CatalogTable& out) {
  return find(database, owner, name, Use::change, right, out);
}

// Resolves the database, then the object, then the right, and only then fills out. The statement's
// database and found_ change at the very end, so a failed lookup leaves both as they were.
bool DictionaryCatalog::find(const std::string& database, const std::string& owner, const std::string& name,
                             Use use, std::uint32_t right, CatalogTable& out) {
  OpenDatabaseEntry* entry = database.empty() ? current_database() : find_database_by_alias(database.c_str());
  if (!entry) {
    if (database.empty()) value_raise(err::kNoDatabaseOpen);
    else value_raise(err::kDatabaseAliasUnknown, database.c_str());
    return false;
  }
  // Connections are compared, not databases: tables of two databases on one connection may meet in
  // a statement. The first table has nothing to be compared with.
  if (statement_database_ && statement_database_->connection != entry->connection) {
    value_raise(err::kMultipleConnections, name.c_str());
    return false;
  }
  // This comes before the test for a missing dictionary, so that such a connection leads to the
  // text route and not to kNoDatabaseOpen.
  if (entry->connection && !entry->connection->has_dictionary) {
    pass_through_ = entry->connection;
    return false;
  }
  if (!entry->dictionary) {
    value_raise(err::kNoDatabaseOpen);
    return false;
  }
  const dictionary::DatabaseUserEntry& user = *entry->dictionary;
  ObjectKey key = 0;
  // A view is read like a table (the dataserver keeps its query as a
  // backend view); changes go to tables only.
  if (!find_object(user, entry->creator_name, owner, name, &key) ||
      !(wire::key_kind(key) == wire::OK_TABLE || (use == Use::read && wire::key_kind(key) == wire::OK_VIEW))) {
    // An object of the wrong kind, such as a view named as a change's target, is reported just
    // like a name that doesn't exist.
    raise_unknown_object(*entry, owner.c_str(), name.c_str());
    return false;
  }
  const wire::RecordView record = user.dictionary->find_object(wire::key_kind(key), wire::key_id(key));
  const std::string shown_name = shown_object_name(*entry, dictionary::dd_object_owner(record), name.c_str());
  std::uint32_t required = right;
  // The right is tested on each call, outside the kept shape, because a shape is found by
  // dictionary version and table key alone and says nothing about the user. Position 0 stands for
  // no single column, as positions start at 1.
  if (right && !passes(dictionary::check_column_privileges(user, key, 0, &required), shown_name)) return false;
  // A procedure run for every customer compiles its statements over the
  // same tables again and again.
  out = kept_table_shape(*user.dictionary, key, [&] {
    // Runs only when no shape is kept for this version. The result serves later callers, so
    // nothing that depends on this call's name or alias may go into it.
    std::uint32_t row_size = 0;
    const std::vector<ColumnDescriptor> columns = dictionary::dd_table_columns(user, key, &row_size);
    CatalogTable shape{{}, key, 0, {}, {}, {}};
    for (std::size_t i = 0; i < columns.size(); ++i) {
      // A domain-based column carries its domain's key.
      const wire::TypeComponentView component = record.column(i).component_type();
      // 0 stands for no domain, which domain_collation and domain_rules also take it to mean.
      const std::uint32_t domain =
          component.domain_based() ? wire::RecordView(record.bytes(), component.domain_record()).key() : 0;
      shape.columns.push_back({columns[i].name, static_cast<std::uint16_t>(i + 1), columns[i].type, domain});
    }
    // Composites follow the simple columns in the record: with 5 simple columns and a column_total
    // of 7, indexes 5 and 6 are composites.
    for (std::size_t i = columns.size(); i < record.column_total(); ++i) {
      const dictionary::ColumnView c = record.column(i);
      const wire::TypeComponentView component = c.component_type();
      CatalogComposite composite{c.name(), 0, {}};
      if (component.domain_based()) composite.domain = wire::RecordView(record.bytes(), component.domain_record()).key();
      for (std::size_t k = 0; k < dictionary::dd_column_component_count(c); ++k)
        composite.components.push_back(dictionary::dd_column_component_position(c, k));
      shape.composites.push_back(std::move(composite));
    }
    // A view gets an empty ColumnView here, which leaves its primary_key empty.
    const dictionary::ColumnView key_column =
        wire::key_kind(key) == wire::OK_TABLE ? dictionary::dd_primary_key_of(user, key) : dictionary::ColumnView();
    if (key_column) {
      // A composite key is spelled out as the positions of its parts, in component order, so
      // primary_key holds only simple columns.
      if (dictionary::dd_column_is_simple(key_column))
        shape.primary_key.push_back(dictionary::dd_column_position(key_column));
      else
        for (std::size_t i = 0; i < dictionary::dd_column_component_count(key_column); ++i)
          shape.primary_key.push_back(dictionary::dd_column_component_position(key_column, i));
    }
    return shape;
  });
  // The name as the statement wrote it and the database number are set on the caller's copy, since
  // one kept shape can serve several names.
  out.name = name;
  out.database_number = entry->database_number;
  if (!statement_database_) set_statement_database(entry);
  // The entry points at the user's dictionary entry, which must therefore outlive this catalog's
  // column checks. A table named twice is recorded twice with the same database and key, and
  // column_right uses the first.
  found_.push_back({out.database_number, key, &user, shown_name});
  return true;
}

// The catalog and the current session are set together, so that both name the same database.
void DictionaryCatalog::set_statement_database(OpenDatabaseEntry* entry) {
  statement_database_ = entry;
  current_session()->statement_database = entry;
}

// The key is looked up in the statement's database, so that must be fixed first; without it, or
// for a key that is no domain there, the answer is 0.
ObjectKey DictionaryCatalog::domain_collation(std::uint32_t domain) {
  if (!statement_database_ || !statement_database_->dictionary || domain == 0) return 0;
  const wire::RecordView r =
      statement_database_->dictionary->dictionary->find_object(wire::key_kind(domain), wire::key_id(domain));
  return r && r.kind() == wire::OK_DOMAIN ? r.domain_collation() : 0;
}

// An unknown domain gives default rules and raises nothing.
DomainRules DictionaryCatalog::domain_rules(std::uint32_t domain) {
  if (!statement_database_ || !statement_database_->dictionary || domain == 0) return {};
  const wire::RecordView r =
      statement_database_->dictionary->dictionary->find_object(wire::key_kind(domain), wire::key_id(domain));
  if (!r || r.kind() != wire::OK_DOMAIN) return {};
  return {r.name(), r.domain_orderable(), r.domain_calculable()};
}

bool DictionaryCatalog::may_read_column(const CatalogTable& table, std::uint16_t position) {
  return column_right(table, position, dictionary::PRIV_SELECT);
}

bool DictionaryCatalog::may_update_column(const CatalogTable& table, std::uint16_t position) {
  return column_right(table, position, dictionary::PRIV_UPDATE);
}

bool DictionaryCatalog::may_insert_column(const CatalogTable& table, std::uint16_t position, bool quiet) {
  return column_right(table, position, dictionary::PRIV_INSERT, quiet);
}

// Answers only for tables that find() recorded; for another table it returns false without
// raising. Key and database number must both match, because a key identifies a table only within
// its own dictionary.
bool DictionaryCatalog::column_right(const CatalogTable& table, std::uint16_t position, std::uint32_t right,
                                     bool quiet) {
  for (const FoundTable& f : found_) {
    if (f.database_number != table.database_number || f.key != table.key) continue;
    std::uint32_t required = right;
    const dictionary::code::ErrorWord violation = dictionary::check_column_privileges(*f.user, table.key, position,
                                                                                      &required);
    // A quiet caller gets the bare answer, with no error raised for a refusal.
    if (quiet) return !violation;
    // A column-level refusal names the column after its table.
    const bool column_level = static_cast<ErrorCode>(violation & 0xFFFF) == err::kColumnPrivilegeViolation;
    // Positions count from 1, so a column-level refusal at position 2 appends the name of
    // columns[1].
    return passes(violation, column_level ? f.shown_name + "." + table.columns[position - 1].name : f.shown_name);
  }
  return false;
}

// Needs the statement's database, whose connection takes the value. True means either placed or
// noted for later; long_values_deferred tells the caller that some are still to be sent.
bool DictionaryCatalog::place_long_value(std::uint8_t* descriptor) {
  if (!statement_database_) {
    value_raise(err::kNoConnection);
    return false;
  }
  // What needs sending waits for the runs that send it; the rest (kept
  // already, or empty) is placed now.
  if (defer_long_values_ && blob_needs_transfer(statement_database_, descriptor)) {
    long_values_deferred_ = true;
    // The descriptor's bytes are copied, because takes_deferred later finds the value by content
    // and not by address.
    std::memcpy(deferred_.emplace_back().data(), descriptor, kLongDescriptorBytes);
    return true;
  }
  wire::ErrorOrigin origin;
  if (const ErrorCode e = blob_upload(statement_database_, descriptor, &origin)) {
    value_raise(e);
    return false;
  }
  return true;
}

// Compares the full descriptor, so one that differs in a single byte doesn't count as deferred.
bool DictionaryCatalog::takes_deferred(const std::uint8_t* descriptor) const {
  for (const auto& d : deferred_)
    if (std::memcmp(d.data(), descriptor, kLongDescriptorBytes) == 0) return true;
  return false;
}

// Kept values are found by session and by the conversion's number within the compile: 0 for the
// first, 1 for the second. Repeated compiles must therefore reach their conversions in the same
// order, each with a new catalog, since the counter is never set back.
ValueRecord* DictionaryCatalog::convert_to_long(TypeWord target, const ValueRecord* operand) {
  // A compile that only looks keeps what it converts, for the runs that
  // send it; the last compile takes the kept values.
  const void* session = kept_conversions_ ? current_session() : nullptr;
  return converted_long_value(session, long_conversions_++, target, operand, defer_long_values_);
}

// False until a table has fixed the database, and also when that database has no connection.
bool DictionaryCatalog::rows_in_other_byte_order() const {
  return statement_database_ && statement_database_->connection && statement_database_->connection->swap_bytes;
}

}  // namespace brenvox::sql
