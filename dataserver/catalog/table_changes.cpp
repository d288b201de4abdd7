// Dropping, renaming and altering tables: the backend statement and the
// catalog rows, inside the caller's transaction. Only validated
// identifiers ever enter SQL text, quoted; everything else is bound.
#include <memory>
#include <string_view>
#include <vector>

#include "dataserver/catalog/catalog_objects.h"
#include "dataserver/catalog/dictionary_schema.h"
#include "dataserver/catalog/domain_rule_triggers.h"
#include "dataserver/catalog/row_owner_catalog.h"
#include "dataserver/catalog/rule_catalog.h"
#include "dataserver/catalog/table_catalog.h"
#include "dataserver/store/backend.h"
#include "dataserver/store/database_names.h"
#include "dataserver/store/dialect/sql_dialect.h"
#include "engine/wire/dictionary_layout.h"

namespace dataserver::catalog {
namespace {

using namespace brenvox::wire;

// Column numbers from here on are composite columns, which have no
// backend column of their own.
constexpr std::int64_t kFirstComposite = 256;

// The message is stored only when the caller passed a string. The result is false in either case,
// so "return fail(...)" can end a bool function, while existing() calls it just for the message.
bool fail(std::string* error, const std::string& why) {
  if (error) *error = why;
  return false;
}

// Prepares a statement of the table's changes with the parameters it
// names bound: ?1 the table's id, ?2 a column number, ?3 the table kind and
// ?4 the first composite column number. The ones it names are numbered
// again without gaps, as a backend may refuse a value for a parameter the
// text does not have, or a parameter it cannot type.
std::unique_ptr<store::Statement> table_statement(store::Connection* db, const char* sql, std::uint32_t id,
                                                  std::int64_t number) {
  // The array follows the parameter numbers: values[0] belongs to ?1 and values[3] to ?4. A mark
  // is found as plain text, so the names must stay single digits; "?1" would also match the start
  // of "?10".
  constexpr int kNamed = 4;
  const std::int64_t values[kNamed] = {std::int64_t{id}, number, std::int64_t{OK_TABLE}, kFirstComposite};
  std::string text(sql);
  std::vector<std::int64_t> bound;
  // The marks are taken in ascending order, and a new number is at most the old one, so a
  // renumbered mark cannot be mistaken for one still to come. For "owner_kind = ?3 AND owner_id =
  // ?1", ?1 keeps its number, ?2 is skipped and ?3 becomes ?2, with the id and the table kind
  // bound in that order.
  for (int named = 1; named <= kNamed; ++named) {
    const std::string mark = "?" + std::to_string(named);
    if (text.find(mark) == std::string::npos) continue;
    bound.push_back(values[named - 1]);
    const std::string renumbered = "?" + std::to_string(bound.size());
    // The search goes on behind the replaced text. When a mark keeps its number, as ?1 does,
    // searching again from the same place would find it forever.
    for (std::size_t at = text.find(mark); at != std::string::npos; at = text.find(mark, at + renumbered.size()))
      text.replace(at, mark.size(), renumbered);
  }
  auto s = db->prepare(text);
  for (std::size_t i = 0; i < bound.size(); ++i) s->bind(static_cast<int>(i + 1), bound[i]);
  return s;
}

// Runs the statements in the given order with the same id and number, and stops at the first that
// fails. What the earlier ones did is left to the caller's transaction to undo, so a false result
// must end in a rollback.
bool run_each(store::Connection* db, const std::vector<const char*>& statements, std::uint32_t id, std::int64_t number,
              std::string* error) {
  for (const char* sql : statements)
    if (table_statement(db, sql, id, number)->step() != store::Step::done) return fail(error, db->last_error());
  return true;
}

// The objects of a kind that a query with the parameters of
// table_statement lists, removed from the catalog's objects.
bool remove_listed(store::Connection* db, const char* query, std::uint32_t kind, std::uint32_t id, std::int64_t number,
                   std::string* error) {
  // The ids are collected first and the query's statement is closed at the end of the block, so
  // the catalog is not changed under an open read. The listed rows must still exist at this point,
  // which is why callers use this before they delete them.
  std::vector<std::uint32_t> ids;
  {
    auto s = table_statement(db, query, id, number);
    while (s->step() == store::Step::row) ids.push_back(static_cast<std::uint32_t>(s->number(0)));
  }
  for (std::uint32_t listed : ids)
    if (!remove_object(db, make_object_key(kind, listed), error)) return false;
  return true;
}

// Reads the table for the changes below, which need its current name or columns, and sets the
// message when the id is unknown.
std::optional<CatalogTable> existing(store::Connection* db, std::uint32_t id, std::string* error) {
  auto table = read_table(db, id);
  if (!table) fail(error, "no table " + std::to_string(id));
  return table;
}

// The result points into the table passed in, so it is valid only while that table lives.
// Composite columns are not among a table's columns here, so their numbers give null like unknown
// ones.
const TableColumn* column_numbered(const CatalogTable& t, std::uint16_t number) {
  for (const TableColumn& c : t.columns)
    if (c.number == number) return &c;
  return nullptr;
}

bool exec(store::Connection* db, const std::string& sql, std::string* error) { return db->execute(sql.c_str(), error); }

// A backend whose guards outlive their table (as functions) has them
// dropped first; on the others this only does early what DROP TABLE does.
bool drop_table_guards(store::Connection* db, std::uint32_t id, std::string* error) {
  // The rule ids are read completely before the first guard is dropped, so no statement is open on
  // the catalog while the backend's triggers change. The triggers that domain rules put on the
  // table are removed last.
  std::vector<std::uint32_t> rules;
  {
    auto s = db->prepare("SELECT id FROM catalog_rules WHERE owner_kind = ?1 AND owner_id = ?2");
    s->bind(1, std::int64_t{OK_TABLE}).bind(2, std::int64_t{id});
    while (s->step() == store::Step::row) rules.push_back(static_cast<std::uint32_t>(s->number(0)));
  }
  for (std::uint32_t rule : rules)
    if (!drop_table_rule_guards(db, rule, error)) return false;
  return remove_domain_rule_triggers(db, id, error);
}

}  // namespace

// The name is read before anything goes, because the backend statement needs it. The guards go
// first, then the backend table, then the catalog rows; a failure at one step skips the rest.
bool drop_table(store::Connection* db, std::uint32_t id, std::string* error) {
  const auto table = existing(db, id, error);
  if (!table || !drop_table_guards(db, id, error) || !exec(db, "DROP TABLE " + quoted_backend_name(table->name), error))
    return false;
  // The objects of keys, indexes, defaults and rules are found through their own catalog rows, so
  // they are removed before run_each deletes those rows. Within run_each the key references and
  // index columns go before the keys and indexes their subqueries look up; the other way round
  // they would match nothing and stay behind. The number is 0 because none of these statements
  // names ?2. The table's own object goes last.
  return remove_listed(db, "SELECT id FROM catalog_keys WHERE table_id = ?1", OK_KEY, id, 0, error) &&
         remove_listed(db, "SELECT id FROM catalog_indexes WHERE table_id = ?1", OK_INDEX, id, 0, error) &&
         remove_listed(db, "SELECT id FROM catalog_defaults WHERE owner_kind = ?3 AND owner_id = ?1", OK_DEFAULT, id,
                       0, error) &&
         remove_listed(db, "SELECT id FROM catalog_rules WHERE owner_kind = ?3 AND owner_id = ?1", OK_RULE, id, 0,
                       error) &&
         run_each(db,
                  {"DELETE FROM catalog_key_references WHERE key_id IN (SELECT id FROM catalog_keys WHERE table_id = ?1)",
                   "DELETE FROM catalog_keys WHERE table_id = ?1",
                   "DELETE FROM catalog_index_columns WHERE index_id IN "
                   "(SELECT id FROM catalog_indexes WHERE table_id = ?1)",
                   "DELETE FROM catalog_indexes WHERE table_id = ?1",
                   "DELETE FROM catalog_defaults WHERE owner_kind = ?3 AND owner_id = ?1",
                   "DELETE FROM catalog_rules WHERE owner_kind = ?3 AND owner_id = ?1",
                   "DELETE FROM catalog_column_components WHERE object_kind = ?3 AND object_id = ?1",
                   "DELETE FROM catalog_columns WHERE object_kind = ?3 AND object_id = ?1",
                   "DELETE FROM catalog_grants WHERE object_kind = ?3 AND object_id = ?1",
                   "DELETE FROM catalog_comments WHERE object_kind = ?3 AND object_id = ?1"},
                  id, 0, error) &&
         forget_row_owner_column(db, id, error) && remove_object(db, make_object_key(OK_TABLE, id), error);
}

// The id stays the same, so catalog rows that refer to the table by id need no change; only the
// backend table and the object's name do.
bool rename_table(store::Connection* db, std::uint32_t id, const std::string& name, std::string* error) {
  const auto table = existing(db, id, error);
  if (!table) return false;
  // The new name is checked before it becomes part of the SQL text, since an identifier cannot be
  // bound as a parameter.
  if (!valid_database_name(name)) return fail(error, "bad table name " + name);
  const std::string sql = "ALTER TABLE " + quoted_backend_name(table->name) + " RENAME TO " + quoted_backend_name(name);
  return exec(db, sql, error) && rename_object(db, make_object_key(OK_TABLE, id), name, error);
}

bool add_column(store::Connection* db, std::uint32_t id, TableColumn& column, std::string* error) {
  const auto table = existing(db, id, error);
  if (!table) return false;
  // The definition is built before anything is changed, so a bad name or type leaves the table as
  // it was. The false says that the new column is no primary key.
  const auto definition = backend_column_definition(column, false, dialect_of(*db), error);
  if (!definition) return false;
  // Rows already in the table have no value for the new column and will read as NULL there, so a
  // NOT NULL column is refused.
  if (!column.nulls_ok) return fail(error, "a new column must allow NULLs");
  // The new number is one above the highest simple column: with columns 1, 2 and 3 it is 4, and
  // for a table without any it is 1. Composite numbers are kept out of the search, or the next
  // simple column would land in their range.
  std::uint16_t last = 0;
  for (const TableColumn& c : table->columns)
    if (c.number < kFirstComposite && c.number > last) last = c.number;
  column.number = static_cast<std::uint16_t>(last + 1);
  if (!exec(db, "ALTER TABLE " + quoted_backend_name(table->name) + " ADD COLUMN " + *definition, error))
    return false;
  // nulls_ok is written as a fixed 1, as the check above let nothing else through. NULLIF turns
  // domain 0, which means a typed column, into NULL.
  auto s = db->prepare("INSERT INTO catalog_columns(object_kind, object_id, number, name, name_key, type_word, nulls_ok,"
                      " domain_id) VALUES(?1, ?2, ?3, ?4, ?5, ?6, 1, NULLIF(?7, 0))");
  s->bind(1, std::int64_t{OK_TABLE}).bind(2, std::int64_t{id}).bind(3, std::int64_t{column.number}).bind(4, column.name);
  s->bind(5, name_key(column.name)).bind(6, std::int64_t{column.type}).bind(7, std::int64_t{column.domain});
  if (s->step() != store::Step::done) return fail(error, db->last_error());
  // This comes after the catalog row is in place, so that a column of a domain with rules is
  // guarded from its first row on.
  return refresh_domain_rule_triggers(db, id, error);
}

// Writes catalog rows only and runs no ALTER TABLE, because a composite column has no backend
// column. Its type word is therefore stored as 0.
bool add_composite_column(store::Connection* db, std::uint32_t id, TableColumn& column, std::string* error) {
  if (!existing(db, id, error)) return false;
  if (!valid_database_name(column.name) || column.components.empty())
    return fail(error, "column " + column.name + ": bad name or no members");
  // The next number is 256 plus the count of composite columns present: the first gets 256, and
  // with two present the third gets 258. This holds while their numbers have no gaps; drop_column
  // refuses numbers from 256 on, so it makes none.
  auto composites = db->prepare(
      "SELECT count(*) FROM catalog_columns WHERE object_kind = ?1 AND object_id = ?2 "
      "AND number >= ?3");
  composites->bind(1, std::int64_t{OK_TABLE}).bind(2, std::int64_t{id}).bind(3, kFirstComposite);
  // A count gives one row even when nothing matches, so any other result is a backend failure.
  if (composites->step() != store::Step::row) return fail(error, db->last_error());
  column.number = static_cast<std::uint16_t>(kFirstComposite + composites->number(0));
  auto s = db->prepare(
      "INSERT INTO catalog_columns(object_kind, object_id, number, name, name_key, type_word, nulls_ok,"
      " domain_id) VALUES(?1, ?2, ?3, ?4, ?5, 0, 1, NULLIF(?6, 0))");
  s->bind(1, std::int64_t{OK_TABLE})
      .bind(2, std::int64_t{id})
      .bind(3, std::int64_t{column.number})
      .bind(4, column.name);
  s->bind(5, name_key(column.name)).bind(6, std::int64_t{column.domain});
  if (s->step() != store::Step::done) return fail(error, db->last_error());
  // The position, counted from 0, keeps the order of the components; for components {3, 1} the
  // rows are (0, 3) and (1, 1). The component numbers are stored as the caller gives them.
  for (std::size_t i = 0; i < column.components.size(); ++i) {
    auto m = db->prepare(
        "INSERT INTO catalog_column_components(object_kind, object_id, number, position, component)"
        " VALUES(?1, ?2, ?3, ?4, ?5)");
    m->bind(1, std::int64_t{OK_TABLE}).bind(2, std::int64_t{id}).bind(3, std::int64_t{column.number});
    m->bind(4, static_cast<std::int64_t>(i)).bind(5, std::int64_t{column.components[i]});
    if (m->step() != store::Step::done) return fail(error, db->last_error());
  }
  return true;
}

// Looks in three places: the table's keys, which include its primary key, the columns of its
// indexes, and the components of its composite columns. One row from any of them settles it, so
// the statement is stepped once.
bool column_in_use(store::Connection* db, std::uint32_t id, std::uint16_t number) {
  auto used = db->prepare(
      "SELECT 1 FROM catalog_keys WHERE table_id = ?1 AND column_number = ?2 UNION ALL "
      "SELECT 1 FROM catalog_index_columns x JOIN catalog_indexes i ON i.id = x.index_id "
      "WHERE i.table_id = ?1 AND x.column_number = ?2 UNION ALL "
      "SELECT 1 FROM catalog_column_components WHERE object_kind = ?3 AND object_id = ?1 "
      "AND component = ?2");
  used->bind(1, std::int64_t{id}).bind(2, std::int64_t{number}).bind(3, std::int64_t{OK_TABLE});
  return used->step() == store::Step::row;
}

// The later simple columns close the gap. When column 2 of four is dropped, 3 becomes -2 and then
// 2, and 4 becomes -3 and then 3. The bound at ?4 keeps composite columns at 256 and above where
// they are, while the component numbers they list move down with the simple columns. Keys, index
// columns and defaults are shifted the same way, so a new catalog table that stores column numbers
// needs its own statement here.
bool drop_column(store::Connection* db, std::uint32_t id, std::uint16_t number, std::string* error) {
  const auto table = existing(db, id, error);
  if (!table) return false;
  const TableColumn* column = column_numbered(*table, number);
  if (!column || number >= kFirstComposite) return fail(error, "no simple column " + std::to_string(number));
  // The refusals come before the first change, so a refused drop leaves the guards and the backend
  // table untouched. This one also means that no key, index or component row still holds the
  // dropped number when the later numbers move down onto it.
  if (column_in_use(db, id, number)) return fail(error, "column " + column->name + " is used by a key or an index");
  // A backend that keeps a guard's body as text would let the drop break
  // the rule's guard; the others refuse it themselves.
  if (table_rule_reads_column(db, id, column->name))
    return fail(error, "column " + column->name + " is read by the table's rule");
  // The domain rules' triggers may read the column: they go first and
  // come back over the remaining columns.
  if (!remove_domain_rule_triggers(db, id, error) ||
      !exec(db, "ALTER TABLE " + quoted_backend_name(table->name) + " DROP COLUMN " + quoted_backend_name(column->name),
            error))
    return false;
  // Numbers that are part of a primary key move through negative values,
  // so no two rows ever share one.
  return remove_listed(db,
                       "SELECT id FROM catalog_defaults WHERE owner_kind = ?3 AND owner_id = ?1 AND column_number = ?2",
                       OK_DEFAULT, id, number, error) &&
         run_each(db,
                  {"DELETE FROM catalog_defaults WHERE owner_kind = ?3 AND owner_id = ?1 AND column_number = ?2",
                   "DELETE FROM catalog_columns WHERE object_kind = ?3 AND object_id = ?1 AND number = ?2",
                   "DELETE FROM catalog_grants WHERE object_kind = ?3 AND object_id = ?1 AND column_number = ?2",
                   "DELETE FROM catalog_comments WHERE object_kind = ?3 AND object_id = ?1 AND column_number = ?2",
                   "UPDATE catalog_columns SET number = -(number - 1) "
                   "WHERE object_kind = ?3 AND object_id = ?1 AND number > ?2 AND number < ?4",
                   "UPDATE catalog_columns SET number = -number WHERE object_kind = ?3 AND object_id = ?1 AND number < 0",
                   "UPDATE catalog_grants SET column_number = -(column_number - 1) "
                   "WHERE object_kind = ?3 AND object_id = ?1 AND column_number > ?2 AND column_number < ?4",
                   "UPDATE catalog_grants SET column_number = -column_number "
                   "WHERE object_kind = ?3 AND object_id = ?1 AND column_number < 0",
                   "UPDATE catalog_comments SET column_number = -(column_number - 1) "
                   "WHERE object_kind = ?3 AND object_id = ?1 AND column_number > ?2 AND column_number < ?4",
                   "UPDATE catalog_comments SET column_number = -column_number "
                   "WHERE object_kind = ?3 AND object_id = ?1 AND column_number < 0",
                   "UPDATE catalog_keys SET column_number = column_number - 1 "
                   "WHERE table_id = ?1 AND column_number > ?2 AND column_number < ?4",
                   "UPDATE catalog_index_columns SET column_number = column_number - 1 WHERE index_id IN "
                   "(SELECT id FROM catalog_indexes WHERE table_id = ?1) AND column_number > ?2 AND column_number < ?4",
                   "UPDATE catalog_column_components SET component = component - 1 "
                   "WHERE object_kind = ?3 AND object_id = ?1 AND component > ?2",
                   "UPDATE catalog_defaults SET column_number = column_number - 1 "
                   "WHERE owner_kind = ?3 AND owner_id = ?1 AND column_number > ?2 AND column_number < ?4"},
                  id, number, error) &&
         refresh_domain_rule_triggers(db, id, error);
}

// The table is read before the rename, so column->name is still the old name to the end of the
// method. The backend statement needs it, and so does the last step, which replaces the old name
// by the new one in the table's rules.
bool rename_column(store::Connection* db, std::uint32_t id, std::uint16_t number, const std::string& name,
                   std::string* error) {
  const auto table = existing(db, id, error);
  if (!table) return false;
  const TableColumn* column = column_numbered(*table, number);
  if (!column || number >= kFirstComposite) return fail(error, "no simple column " + std::to_string(number));
  if (!valid_database_name(name)) return fail(error, "bad column name " + name);
  if (!exec(db,
            "ALTER TABLE " + quoted_backend_name(table->name) + " RENAME COLUMN " +
                quoted_backend_name(column->name) + " TO " + quoted_backend_name(name),
            error))
    return false;
  // The name and its key change together, as add_column writes them together; a lookup by key
  // would otherwise still find the old name. The column's number stays, so keys, indexes and
  // grants that refer to it are not touched.
  auto s = db->prepare(
      "UPDATE catalog_columns SET name = ?4, name_key = ?5 "
      "WHERE object_kind = ?1 AND object_id = ?2 AND number = ?3");
  s->bind(1, std::int64_t{OK_TABLE}).bind(2, std::int64_t{id}).bind(3, std::int64_t{number}).bind(4, name);
  s->bind(5, name_key(name));
  if (s->step() != store::Step::done) return fail(error, db->last_error());
  // A backend that keeps a guard's body as text (a function) does not
  // follow the rename into it: the rules' guards are made anew over the
  // new name.
  return rename_table_rule_column(db, id, column->name, name, error) && refresh_domain_rule_triggers(db, id, error);
}

}  // namespace dataserver::catalog
