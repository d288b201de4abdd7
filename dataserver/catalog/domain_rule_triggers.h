// Rules on domains in the backend: a domain's rule guards every column of
// that domain in every table, through two triggers per table and rule
// (before INSERT and before UPDATE) that abort a row on which the rule's
// condition is false for any of the table's columns of the domain. The
// catalog keeps the condition once, written over kDomainRuleValue; the
// triggers of a table are rebuilt from it whenever the table's columns or
// the domain's rule change, inside the caller's transaction.
#pragma once

#include <cstdint>
#include <string>

#include "dataserver/store/backend.h"
#include "engine/wire/type_word.h"

namespace dataserver::catalog {

// How a domain rule's condition names the value it tests.
constexpr const char* kDomainRuleValue = "\"dal_domain\".\"value\"";

// Whether the backend accepts the condition over a value of the domain's
// type, which is checked when the rule is made even if no table uses its
// domain yet.
bool domain_rule_condition_accepted(store::Connection* db, const std::string& condition_sql, brenvox::TypeWord type,
                                    std::string* error);
// Makes the table's domain-rule triggers match its columns and the
// domains' rules: after the table is created, gains a column or renames one.
bool refresh_domain_rule_triggers(store::Connection* db, std::uint32_t table_id, std::string* error);
// Removes all of the table's domain-rule triggers: before one of its
// columns is dropped (a trigger may read it), refreshed again after.
bool remove_domain_rule_triggers(store::Connection* db, std::uint32_t table_id, std::string* error);
// Builds, or removes, one domain rule's triggers on every table that has
// a column of its domain.
bool build_domain_rule(store::Connection* db, std::uint32_t rule_id, std::string* error);
bool remove_domain_rule(store::Connection* db, std::uint32_t rule_id, std::string* error);

}  // namespace dataserver::catalog
