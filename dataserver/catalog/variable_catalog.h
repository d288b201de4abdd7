// System variables of a DAL database: plain variables ("Usr"), counters
// ("Cnt") and collating sequences ("Seq"). The catalog keeps each one's
// type word, its value and its source text. A plain variable's value is
// its stored bytes as the client sent them; a counter's is a backend
// integer, the next value it hands out; a collating sequence's is its
// 512-byte collating table.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "dataserver/store/backend.h"
#include "engine/wire/type_word.h"

namespace dataserver::catalog {

inline constexpr char kPlainVariableTag[] = "Usr";
inline constexpr char kCounterTag[] = "Cnt";
inline constexpr char kCollatingSequenceTag[] = "Seq";

struct VariableDefinition {
  std::string name;
  std::string owner;  // a user of the database; empty for its first administrator
  std::string tag;    // one of the three tags
  brenvox::TypeWord type = 0;
  std::vector<std::uint8_t> value;  // a plain variable's bytes, a collating table
  std::optional<std::int64_t> counter_start;  // a counter's first value (1 when not given)
  bool value_null = true;
  std::string text;  // the CREATE statement
};

// Creates the variable inside the caller's transaction and returns its id;
// nullopt with a message for an unknown tag or owner, or a name in use.
std::optional<std::uint32_t> create_variable(store::Connection* db, const VariableDefinition& variable,
                                             std::string* error);

// Replaces a plain variable's value; false for an unknown variable or one
// of another class.
bool set_variable_value(store::Connection* db, std::uint32_t id, const std::vector<std::uint8_t>& value,
                        bool value_null, std::string* error);

// Hands out the counter's next value and moves it on by one; nullopt for
// an unknown counter.
std::optional<std::int64_t> take_counter_value(store::Connection* db, std::uint32_t id, std::string* error);
// Hands out the next count values at once: returns the first and moves
// the counter past the last.
std::optional<std::int64_t> take_counter_values(store::Connection* db, std::uint32_t id, std::int64_t count,
                                                std::string* error);
// SQL for the value the counter hands to each row of a many-row INSERT
// ... SELECT: its next value plus the row's place, so that rows numbered
// in one statement get values in a row. The statement does not move the
// counter on; the caller takes as many values as the statement inserted.
std::string counter_row_value_sql(std::uint32_t id);

// A collating sequence's 512-byte table, or nullopt.
std::optional<std::vector<std::uint8_t>> collating_table(store::Connection* db, std::uint32_t id);

// Whether a default draws its values from the counter, or a domain orders
// by the collating sequence.
bool variable_in_use(store::Connection* db, std::uint32_t id);
// Drops the variable; one still in use is refused.
bool drop_variable(store::Connection* db, std::uint32_t id, std::string* error);

}  // namespace dataserver::catalog
