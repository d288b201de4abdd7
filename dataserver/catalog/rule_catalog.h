// Rules: the catalog keeps each rule's source text and the table or domain
// it guards; the backend enforces it on every change with triggers, before
// INSERT and before UPDATE, that abort a row on which the rule's condition
// is false (an unknown result lets the row pass). A table's rule has two
// triggers on its table; a domain's rule has two on every table with a
// column of the domain (domain_rule_triggers.h). The abort carries
// kRuleViolationMessage, which the request layer turns into the
// rule-violation code.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "dataserver/store/backend.h"

namespace dataserver::catalog {

constexpr const char* kRuleViolationMessage = "rule violation";
// The statements a rule's guards run before.
constexpr const char* kGuardedEvents[] = {"INSERT", "UPDATE"};

struct RuleDefinition {
  std::string name;
  std::string owner;          // a user of the database; empty for its first administrator
  std::uint32_t table_id = 0;   // the table it guards, or 0 and
  std::uint32_t domain_id = 0;  // the domain it guards
  // No parameters. A table's rule: a condition over the changed row,
  // written against NEW. A domain's: over the value kDomainRuleValue.
  std::string condition_sql;
  std::string text;           // the CREATE RULE statement
};

// What stopped a rule from being made.
enum class RuleFailure {
  owner_has_rule,     // its table or domain has a rule already
  condition_refused,  // the backend refuses the condition or its triggers
  catalog,            // an unknown table, domain or owner, or the catalog itself
};

// Creates the rule inside the caller's transaction and returns its id;
// nullopt with a message, and in *failure (when given) what stopped it.
std::optional<std::uint32_t> create_rule(store::Connection* db, const RuleDefinition& rule, std::string* error,
                                         RuleFailure* failure = nullptr);

// Drops the rule: its triggers and its catalog rows.
bool drop_rule(store::Connection* db, std::uint32_t id, std::string* error);
// Drops only the triggers of a table's rule, before its table is dropped.
bool drop_table_rule_guards(store::Connection* db, std::uint32_t id, std::string* error);

// Whether a rule of the table reads the column (named as in DAL): such a
// column cannot be dropped.
bool table_rule_reads_column(store::Connection* db, std::uint32_t table_id, const std::string& column);
// After the column is renamed in the backend: the table's rules that read
// it are made anew over its new name, as a backend that keeps a guard's
// body as text (a function) does not follow the rename into it.
bool rename_table_rule_column(store::Connection* db, std::uint32_t table_id, const std::string& from,
                              const std::string& to, std::string* error);

}  // namespace dataserver::catalog
