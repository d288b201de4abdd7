// Creating and dropping rules: the catalog rows and the backend's triggers.
#include "dataserver/catalog/rule_catalog.h"

#include <vector>

#include "dataserver/catalog/catalog_objects.h"
#include "dataserver/catalog/catalog_steps.h"
#include "dataserver/catalog/domain_catalog.h"
#include "dataserver/catalog/domain_rule_triggers.h"
#include "engine/wire/dictionary_layout.h"
#include "dataserver/catalog/table_catalog.h"
#include "dataserver/store/dialect/sql_dialect.h"
#include "dataserver/store/sql_quoting.h"

namespace dataserver::catalog {

using brenvox::wire::OK_DOMAIN;
using brenvox::wire::OK_RULE;
using brenvox::wire::OK_TABLE;

namespace {

// Makes, renames within and removes rules, keeping the catalog rows and the backend triggers in
// step. A new rule is checked for its owner, its target and an earlier rule there, then gets an
// id, an object row, a rule row and its triggers. Table rules build their triggers here, from a
// condition over NEW; domain rules hand that work to the domain trigger functions. Nothing is
// undone on failure, so the caller's transaction has to be rolled back.
bool has_rule(store::Connection* db, std::uint32_t owner_kind, std::uint32_t owner_id) {
  auto s = db->prepare("SELECT 1 FROM catalog_rules WHERE owner_kind = ?1 AND owner_id = ?2");
  return s->bind(1, std::int64_t{owner_kind}).bind(2, std::int64_t{owner_id}).step() == store::Step::row;
}


// Records what stopped a rule and answers nullopt.
std::nullopt_t refuse_rule(RuleFailure kind, RuleFailure* failure) {
  // The nullopt_t result converts to the optional id of the create functions, so a refusal fits in
  // one return statement.
  if (failure) *failure = kind;
  return std::nullopt;
}

// The checks come first, so a refused owner, domain or condition leaves no rows behind. Unlike a
// table's rule, the catalog row is written before the triggers are built.
std::optional<std::uint32_t> create_domain_rule(store::Connection* db, const RuleDefinition& r, std::int64_t owner,
                                                std::string* error, RuleFailure* failure) {
  const std::vector<DomainComponent> components = domain_components(db, r.domain_id);
  if (components.empty()) {
    catalog_failure(error, "rule " + r.name + ": unknown domain");
    return refuse_rule(RuleFailure::catalog, failure);
  }
  if (has_rule(db, OK_DOMAIN, r.domain_id)) {
    catalog_failure(error, "rule " + r.name + ": the domain has a rule already");
    return refuse_rule(RuleFailure::owner_has_rule, failure);
  }
  // The condition is tried against the type of the domain's first component, before an id is
  // taken.
  if (!domain_rule_condition_accepted(db, r.condition_sql, components.front().type, error))
    return refuse_rule(RuleFailure::condition_refused, failure);
  const auto id = next_object_id(db, OK_RULE);
  if (!id) {
    catalog_failure(error, "no free rule id");
    return refuse_rule(RuleFailure::catalog, failure);
  }
  if (!add_object(db, OK_RULE, *id, owner, r.name, error)) return refuse_rule(RuleFailure::catalog, failure);
  auto s = db->prepare("INSERT INTO catalog_rules(id, owner_kind, owner_id, check_text, condition_sql) "
                      "VALUES(?1, ?2, ?3, ?4, ?5)");
  s->bind(1, std::int64_t{*id}).bind(2, std::int64_t{OK_DOMAIN}).bind(3, std::int64_t{r.domain_id}).bind(4, r.text);
  if (!step_done(db, s->bind(5, r.condition_sql), error)) return refuse_rule(RuleFailure::catalog, failure);
  // This call gets only the rule's id, not its condition, so the row that holds the condition must
  // already be in the catalog.
  if (!build_domain_rule(db, *id, error)) return refuse_rule(RuleFailure::condition_refused, failure);
  return id;
}

// A table rule's guard per changing statement; its name comes from the
// rule's id.
std::string guard_name(std::uint32_t rule_id, const char* event) {
  // Rule 12 gets "dal_rule_12_INSERT" and "dal_rule_12_UPDATE". Dropping rebuilds the same names
  // from the id, so they are stored nowhere.
  return "dal_rule_" + std::to_string(rule_id) + "_" + event;
}

bool make_table_rule_guards(store::Connection* db, std::uint32_t rule_id, const std::string& table_backend_name,
                            const std::string& condition_sql, std::string* error) {
  const SqlDialect& dialect = dialect_of(*db);
  for (const char* event : kGuardedEvents) {
    // The guard aborts when its own condition is true, hence the negation. For an unknown
    // condition NOT is unknown too, so the row passes. The parentheses make NOT cover the whole
    // text: without them "a OR b" would become "(NOT a) OR b".
    const std::string guard = dialect.row_guard(guard_name(rule_id, event), event, table_backend_name,
                                                "NOT (" + condition_sql + ")", kRuleViolationMessage);
    if (!db->execute(guard, error)) return false;
  }
  return true;
}

// A table rule's condition reads the changed row through the column list
// at its end, "FROM (SELECT NEW."c" AS "alias", ...) AS tN)", which comes
// after every literal of the condition; there each column it reads is
// named by its backend name of the moment. npos for a condition of
// another form.
std::size_t row_columns_at(const std::string& condition_sql) { return condition_sql.rfind(" FROM (SELECT NEW."); }
// The quoted name together with " AS " makes the match exact: the text for column qty is NEW."qty"
// AS, which is not found in NEW."qty2" AS.
std::string row_column(const std::string& backend_column) { return "NEW." + sql_identifier(backend_column) + " AS "; }

// The search starts at the column list, so a literal earlier in the condition that happens to hold
// the same text does not count as a read of the column.
bool reads_row_column(const std::string& condition_sql, const std::string& backend_column) {
  const std::size_t at = row_columns_at(condition_sql);
  return at != std::string::npos && condition_sql.find(row_column(backend_column), at) != std::string::npos;
}

struct TableRule {
  std::uint32_t id = 0;
  std::string condition_sql;
};

// The table's rules whose condition the catalog keeps.
std::vector<TableRule> table_rules(store::Connection* db, std::uint32_t table_id) {
  auto s = db->prepare(
      "SELECT id, condition_sql FROM catalog_rules WHERE owner_kind = ?1 AND owner_id = ?2 "
      "AND condition_sql IS NOT NULL");
  s->bind(1, std::int64_t{OK_TABLE}).bind(2, std::int64_t{table_id});
  // The rows are gathered before returning, so a caller can update catalog_rules while it walks
  // the result without disturbing an open query.
  std::vector<TableRule> rules;
  while (s->step() == store::Step::row) rules.push_back({static_cast<std::uint32_t>(s->number(0)), s->text(1)});
  return rules;
}

}  // namespace

std::optional<std::uint32_t> create_rule(store::Connection* db, const RuleDefinition& r, std::string* error,
                                         RuleFailure* failure) {
  const auto owner = owner_id(db, r.owner);
  if (!owner) {
    catalog_failure(error, "rule " + r.name + ": unknown owner " + r.owner);
    return refuse_rule(RuleFailure::catalog, failure);
  }
  // A nonzero domain id decides the case; the table id is then not looked at.
  if (r.domain_id != 0) return create_domain_rule(db, r, *owner, error, failure);
  const auto table = read_table(db, r.table_id);
  if (!table) {
    catalog_failure(error, "rule " + r.name + ": unknown table");
    return refuse_rule(RuleFailure::catalog, failure);
  }
  if (has_rule(db, OK_TABLE, r.table_id)) {
    catalog_failure(error, "rule " + r.name + ": table " + table->name + " has a rule already");
    return refuse_rule(RuleFailure::owner_has_rule, failure);
  }
  const auto id = next_object_id(db, OK_RULE);
  if (!id) {
    catalog_failure(error, "no free rule id");
    return refuse_rule(RuleFailure::catalog, failure);
  }
  if (!add_object(db, OK_RULE, *id, *owner, r.name, error)) return refuse_rule(RuleFailure::catalog, failure);
  // The guards are made from the condition in hand, before the rule row exists. If the backend
  // will not take them, the caller learns condition_refused rather than a catalog failure.
  if (!make_table_rule_guards(db, *id, table->backend_name, r.condition_sql, error))
    return refuse_rule(RuleFailure::condition_refused, failure);
  auto s = db->prepare("INSERT INTO catalog_rules(id, owner_kind, owner_id, check_text, condition_sql) "
                      "VALUES(?1, ?2, ?3, ?4, ?5)");
  s->bind(1, std::int64_t{*id}).bind(2, std::int64_t{OK_TABLE}).bind(3, std::int64_t{r.table_id}).bind(4, r.text);
  if (!step_done(db, s->bind(5, r.condition_sql), error)) return refuse_rule(RuleFailure::catalog, failure);
  return id;
}

// The column arrives as named in DAL, while conditions hold backend names, so it is lower-cased
// before the comparison: Qty is looked for as "qty".
bool table_rule_reads_column(store::Connection* db, std::uint32_t table_id, const std::string& column) {
  for (const TableRule& rule : table_rules(db, table_id))
    if (reads_row_column(rule.condition_sql, backend_name(column))) return true;
  return false;
}

// Works on the stored condition text and then rebuilds the guards from it, so catalog and triggers
// agree again. The backend column must already bear its new name, because the new guards refer to
// it. For qty renamed to amount, NEW."qty" AS "a" becomes NEW."amount" AS "a".
bool rename_table_rule_column(store::Connection* db, std::uint32_t table_id, const std::string& from,
                              const std::string& to, std::string* error) {
  const auto table = read_table(db, table_id);
  if (!table) return catalog_failure(error, "no table " + std::to_string(table_id));
  for (TableRule& rule : table_rules(db, table_id)) {
    // Rules that do not read the column keep their text and guards. The check also ensures that
    // the search below finds a position, which replace needs.
    if (!reads_row_column(rule.condition_sql, backend_name(from))) continue;
    // Only the column list's source changes: the condition keeps reading
    // the column by its alias.
    const std::size_t at = rule.condition_sql.find(row_column(backend_name(from)), row_columns_at(rule.condition_sql));
    rule.condition_sql.replace(at, row_column(backend_name(from)).size(), row_column(backend_name(to)));
    auto s = db->prepare("UPDATE catalog_rules SET condition_sql = ?2 WHERE id = ?1");
    s->bind(1, std::int64_t{rule.id}).bind(2, rule.condition_sql);
    // The old guards must go before the new ones are made, since both take their names from the
    // same rule id. Each step runs only if the one before it succeeded.
    if (!step_done(db, *s, error) || !drop_table_rule_guards(db, rule.id, error) ||
        !make_table_rule_guards(db, rule.id, table->backend_name, rule.condition_sql, error))
      return false;
  }
  return true;
}

bool drop_table_rule_guards(store::Connection* db, std::uint32_t id, std::string* error) {
  for (const char* event : kGuardedEvents)
    if (!db->execute(dialect_of(*db).drop_row_guard(guard_name(id, event)), error)) return false;
  return true;
}

// The kind of owner is not looked up: the domain and the table removal both run for every id, so
// each has to succeed for a rule of the other kind. The catalog rows go after the triggers, and
// the first failure ends the work.
bool drop_rule(store::Connection* db, std::uint32_t id, std::string* error) {
  if (!remove_domain_rule(db, id, error)) return false;
  if (!drop_table_rule_guards(db, id, error)) return false;
  auto s = db->prepare("DELETE FROM catalog_rules WHERE id = ?1");
  if (!step_done(db, s->bind(1, std::int64_t{id}), error)) return false;
  return remove_object(db, brenvox::wire::make_object_key(OK_RULE, id), error);
}

}  // namespace dataserver::catalog
