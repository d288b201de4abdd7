// Creating, setting and counting system variables.
#include "dataserver/catalog/variable_catalog.h"

#include "dataserver/catalog/catalog_objects.h"
#include "dataserver/catalog/catalog_steps.h"
#include "engine/wire/dictionary_layout.h"

namespace dataserver::catalog {

using brenvox::wire::OK_VARIABLE;

namespace {
// Keeps each variable as a row of catalog_variables beside an object entry under the same id, with
// the class column telling plain variables, counters and sequences apart. Setting, counting and
// reading a table all name the class in their SQL, so an id of another class matches no row and is
// treated as unknown. Creating and dropping touch both places without opening a transaction, so
// the caller's must hold the two together. Taking counter values opens its own transaction when
// none is active.
constexpr std::size_t kCollatingTableBytes = 512;
}  // namespace

std::optional<std::uint32_t> create_variable(store::Connection* db, const VariableDefinition& v, std::string* error) {
  // Tag, table length, owner and id are all settled before the first write, so a refusal up to
  // that point leaves the catalog unchanged.
  const bool seq = v.tag == kCollatingSequenceTag, counter = v.tag == kCounterTag;
  if (!seq && !counter && v.tag != kPlainVariableTag) {
    catalog_failure(error, "variable " + v.name + ": unknown class " + v.tag);
    return std::nullopt;
  }
  if (seq && v.value.size() != kCollatingTableBytes) {
    catalog_failure(error, "collating sequence " + v.name + ": its table is not 512 bytes");
    return std::nullopt;
  }
  const auto owner = owner_id(db, v.owner);
  const auto id = next_object_id(db, OK_VARIABLE);
  if (!owner || !id) {
    // Both lookups have run by now; if both failed, the message names the owner.
    catalog_failure(error, owner ? "no free variable id" : "variable " + v.name + ": unknown owner " + v.owner);
    return std::nullopt;
  }
  // The object entry goes in first, so a refused name leaves no variable row behind. If the insert
  // below fails instead, this entry remains until the caller rolls back.
  if (!add_object(db, OK_VARIABLE, *id, *owner, v.name, error)) return std::nullopt;
  auto s = db->prepare(
      "INSERT INTO catalog_variables(id, class, type_word, value, value_null, next_value, text)"
      " VALUES(?1, ?2, ?3, ?4, ?5, ?6, ?7)");
  s->bind(1, std::int64_t{*id}).bind(2, v.tag).bind(3, std::int64_t{v.type}).bind(7, v.text);
  // A counter keeps its state in next_value and has no stored value; the other classes are the
  // reverse. A start of 10 is stored as it is, so 10 is the first value handed out, and a missing
  // start becomes 1.
  if (counter)
    s->bind_null(4).bind(5, std::int64_t{0}).bind(6, v.counter_start.value_or(1));
  else
    s->bind_blob(4, v.value).bind(5, std::int64_t{v.value_null}).bind_null(6);
  if (!step_done(db, *s, error)) return std::nullopt;
  return id;
}

bool set_variable_value(store::Connection* db, std::uint32_t id, const std::vector<std::uint8_t>& value,
                        bool value_null, std::string* error) {
  auto s = db->prepare("UPDATE catalog_variables SET value = ?2, value_null = ?3 WHERE id = ?1 AND class = ?4");
  s->bind(1, std::int64_t{id}).bind_blob(2, value).bind(3, std::int64_t{value_null}).bind(4, kPlainVariableTag);
  if (!step_done(db, *s, error)) return false;
  // An update that matches no row still completes without error, so the row count is what reveals
  // an unknown id or one of another class.
  return db->rows_changed() == 1 || catalog_failure(error, "no plain variable " + std::to_string(id));
}

std::optional<std::int64_t> take_counter_value(store::Connection* db, std::uint32_t id, std::string* error) {
  return take_counter_values(db, id, 1, error);
}

std::optional<std::int64_t> take_counter_values(store::Connection* db, std::uint32_t id, std::int64_t count,
                                                std::string* error) {
  // The move and the read are one transaction, so no other connection's
  // move comes between them; not every backend reads rows an UPDATE returns.
  std::string why;
  // Inside a caller's transaction the move joins it: a later rollback there takes the values back,
  // and a failure here leaves that transaction open for the caller to end.
  const bool own_transaction = !db->in_transaction();
  if (own_transaction && !db->begin_write(&why)) {
    catalog_failure(error, "no counter " + std::to_string(id) + ": " + why);
    return std::nullopt;
  }
  // Prepared once per connection: a bulk insert takes values row by row.
  store::Statement& move =
      db->reused("UPDATE catalog_variables SET next_value = next_value + ?3 WHERE id = ?1 AND class = ?2");
  // Runs after the move, so subtracting the count gives the first value: with next_value 10 and a
  // count of 3, the move stores 13 and this reads 10, leaving 10, 11 and 12 to the caller.
  store::Statement& read = db->reused("SELECT next_value - ?3 FROM catalog_variables WHERE id = ?1 AND class = ?2");
  std::optional<std::int64_t> first;
  // The update also finishes normally when no counter has this id; it is the read, finding no row,
  // that exposes it.
  if (move.bind(1, std::int64_t{id}).bind(2, kCounterTag).bind(3, count).step() == store::Step::done &&
      read.bind(1, std::int64_t{id}).bind(2, kCounterTag).bind(3, count).step() == store::Step::row)
    first = read.number(0);
  // Taken before the resets and the rollback, which could replace the connection's last message.
  if (!first) why = db->last_error();
  // The connection keeps both statements for reuse. The read has stopped on its row, not at its
  // end, so it is reset before the transaction closes.
  move.reset();
  read.reset();
  // A failed commit means the move was not kept, so the value is withdrawn; otherwise the same
  // numbers could be handed out twice.
  if (own_transaction && !(first ? db->commit(&why) : db->rollback(&why))) first.reset();
  if (!first) catalog_failure(error, "no counter " + std::to_string(id) + ": " + why);
  return first;
}

std::string counter_row_value_sql(std::uint32_t id) {
  // row_number starts at 1, hence the minus 1: with next_value 10, three rows get 10, 11 and 12.
  // For an unknown counter the inner SELECT is NULL, and so is each row's value.
  return "((SELECT next_value FROM catalog_variables WHERE id = " + std::to_string(id) + " AND class = '" +
         kCounterTag + "') + row_number() OVER () - 1)";
}

std::optional<std::vector<std::uint8_t>> collating_table(store::Connection* db, std::uint32_t id) {
  auto s = db->prepare("SELECT value FROM catalog_variables WHERE id = ?1 AND class = ?2");
  if (s->bind(1, std::int64_t{id}).bind(2, kCollatingSequenceTag).step() != store::Step::row) return std::nullopt;
  std::vector<std::uint8_t> table = s->blob(0);
  // The length is checked again on reading, so a caller that gets a table can index all 512 bytes.
  if (table.size() != kCollatingTableBytes) return std::nullopt;
  return table;
}

bool variable_in_use(store::Connection* db, std::uint32_t id) {
  // Defaults refer to counters and domains to collating sequences, so one id is looked up in both
  // tables, and a single row from either settles it.
  auto used = db->prepare("SELECT 1 FROM catalog_defaults WHERE counter_id = ?1 UNION ALL "
                         "SELECT 1 FROM catalog_domains WHERE collation_id = ?1");
  return used->bind(1, std::int64_t{id}).step() == store::Step::row;
}

bool drop_variable(store::Connection* db, std::uint32_t id, std::string* error) {
  // Tested before anything is deleted, so a refused drop changes nothing.
  if (variable_in_use(db, id))
    return catalog_failure(error, "variable " + std::to_string(id) + " is used by a default or a domain");
  auto s = db->prepare("DELETE FROM catalog_variables WHERE id = ?1");
  // The variable's row goes first and its object entry second. If the second step fails, only the
  // caller's rollback brings the row back.
  if (!step_done(db, s->bind(1, std::int64_t{id}), error)) return false;
  return remove_object(db, brenvox::wire::make_object_key(OK_VARIABLE, id), error);
}

}  // namespace dataserver::catalog
