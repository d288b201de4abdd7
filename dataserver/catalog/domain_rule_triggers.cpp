// The triggers that enforce domain rules, made from the catalog's rows:
// which rules domains have, and which table columns use those domains.
#include "dataserver/catalog/domain_rule_triggers.h"

#include <algorithm>
#include <optional>
#include <vector>

#include "dataserver/catalog/catalog_steps.h"
#include "dataserver/catalog/domain_catalog.h"
#include "dataserver/catalog/rule_catalog.h"
#include "dataserver/catalog/table_catalog.h"
#include "dataserver/store/dialect/sql_dialect.h"
#include "engine/wire/dictionary_layout.h"

namespace dataserver::catalog {
namespace {

using brenvox::wire::OK_DOMAIN;
using brenvox::wire::OK_TABLE;

struct DomainRule {
  std::uint32_t id = 0;
  std::uint32_t domain = 0;
  std::string condition_sql;
};

std::vector<DomainRule> domain_rules(store::Connection* db, std::optional<std::uint32_t> only) {
  auto s = db->prepare(std::string("SELECT id, owner_id, condition_sql FROM catalog_rules WHERE owner_kind = ?1") +
                       (only ? " AND id = ?2" : "") + " ORDER BY id");
  s->bind(1, std::int64_t{OK_DOMAIN});
  if (only) s->bind(2, std::int64_t{*only});
  std::vector<DomainRule> rules;
  while (s->step() == store::Step::row)
    rules.push_back({static_cast<std::uint32_t>(s->number(0)), static_cast<std::uint32_t>(s->number(1)), s->text(2)});
  return rules;
}

// Whether a column of that domain takes the rule's: its own, or that of a
// domain it is built on.
bool takes_rule_of(store::Connection* db, std::uint32_t column_domain, std::uint32_t rule_domain) {
  if (column_domain == 0) return false;
  const std::vector<std::uint32_t> lineage = domain_lineage(db, column_domain);
  return std::find(lineage.begin(), lineage.end(), rule_domain) != lineage.end();
}

// The tables with a column that takes the domain's rule.
std::vector<std::uint32_t> tables_using(store::Connection* db, std::uint32_t domain) {
  auto s = db->prepare("SELECT DISTINCT object_id, domain_id FROM catalog_columns WHERE object_kind = ?1 AND "
                       "domain_id IS NOT NULL ORDER BY object_id");
  s->bind(1, std::int64_t{OK_TABLE});
  std::vector<std::uint32_t> tables;
  while (s->step() == store::Step::row) {
    const auto table = static_cast<std::uint32_t>(s->number(0));
    if ((tables.empty() || tables.back() != table) &&
        takes_rule_of(db, static_cast<std::uint32_t>(s->number(1)), domain))
      tables.push_back(table);
  }
  return tables;
}

// The rule's condition on one value, as an SQL expression.
std::string value_condition(const std::string& condition_sql, const std::string& value_sql) {
  return "(SELECT " + condition_sql + " FROM (SELECT " + value_sql + " AS \"value\") AS \"dal_domain\")";
}

// Guard names come from the rule's and the table's ids alone.
std::string guard_name(std::uint32_t rule, std::uint32_t table, const char* event) {
  return "dal_rule_" + std::to_string(rule) + "_t" + std::to_string(table) + "_" + event;
}

bool drop_triggers(store::Connection* db, std::uint32_t rule, std::uint32_t table, std::string* error) {
  for (const char* event : kGuardedEvents)
    if (!db->execute(dialect_of(*db).drop_row_guard(guard_name(rule, table, event)), error)) return false;
  return true;
}

// The rule's triggers on one table, anew: none when no column of the
// table has the rule's domain. An unknown result lets the row pass.
bool set_triggers(store::Connection* db, const DomainRule& rule, std::uint32_t table_id, std::string* error) {
  if (!drop_triggers(db, rule.id, table_id, error)) return false;
  const auto table = read_table(db, table_id);
  if (!table) return catalog_failure(error, "no table " + std::to_string(table_id));
  std::string violated;
  for (const TableColumn& c : table->columns) {
    if (!takes_rule_of(db, c.domain, rule.domain)) continue;
    violated += std::string(violated.empty() ? "" : " OR ") + "NOT " +
                value_condition(rule.condition_sql, "NEW." + quoted_backend_name(c.name));
  }
  if (violated.empty()) return true;
  for (const char* event : kGuardedEvents) {
    const std::string guard = dialect_of(*db).row_guard(guard_name(rule.id, table_id, event), event,
                                                        table->backend_name, violated, kRuleViolationMessage);
    if (!db->execute(guard, error)) return false;
  }
  return true;
}

}  // namespace

bool domain_rule_condition_accepted(store::Connection* db, const std::string& condition_sql, brenvox::TypeWord type,
                                    std::string* error) {
  // A typed NULL, so that a backend that types the condition sees the
  // value the triggers will give it.
  const auto probe = db->prepare("SELECT " + value_condition(condition_sql, dialect_of(*db).column_null(type)));
  return (probe->ok() && probe->step() != store::Step::error) || catalog_failure(error, db->last_error());
}

bool refresh_domain_rule_triggers(store::Connection* db, std::uint32_t table_id, std::string* error) {
  for (const DomainRule& rule : domain_rules(db, std::nullopt))
    if (!set_triggers(db, rule, table_id, error)) return false;
  return true;
}

bool remove_domain_rule_triggers(store::Connection* db, std::uint32_t table_id, std::string* error) {
  for (const DomainRule& rule : domain_rules(db, std::nullopt))
    if (!drop_triggers(db, rule.id, table_id, error)) return false;
  return true;
}

bool build_domain_rule(store::Connection* db, std::uint32_t rule_id, std::string* error) {
  for (const DomainRule& rule : domain_rules(db, rule_id))
    for (std::uint32_t table : tables_using(db, rule.domain))
      if (!set_triggers(db, rule, table, error)) return false;
  return true;
}

bool remove_domain_rule(store::Connection* db, std::uint32_t rule_id, std::string* error) {
  for (const DomainRule& rule : domain_rules(db, rule_id))
    for (std::uint32_t table : tables_using(db, rule.domain))
      if (!drop_triggers(db, rule.id, table, error)) return false;
  return true;
}

}  // namespace dataserver::catalog
