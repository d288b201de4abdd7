// Column listings and privilege descriptions of DESCRIBE.
#include "engine/dictionary/describe_objects.h"

#include <iterator>
#include <utility>

#include "engine/base/error_codes.h"
#include "engine/dictionary/dictionary_accessors.h"
#include "engine/dictionary/privileges.h"
#include "engine/wire/type_word.h"

namespace brenvox::dictionary {
namespace {

using namespace describe_type;

// Builds DESCRIBE rows for a table's columns and for a user's privileges, from the cached
// dictionary and the grants kept in the user entry. Each result first sets its columns, which
// fixes the row layout, then adds rows and fills them through a RowWriter. The enums index the
// column arrays by position, so an array and its enum have to change together.
constexpr DescribeColumn kColumnListing[] = {
    {"colnr", kSmallint},    {"level", kSmallint},  {"name", kVarchar31},  {"type", kSmallint},
    {"len", kSmallint},      {"places", kSmallint}, {"nullsok", kBoolean}, {"groupcol", kBoolean},
    {"parentnr", kSmallint}, {"occurs", kSmallint}, {"occdep", kSmallint}, {"updtok", kBoolean},
    {"title", kVarchar31},   {"remarks", kVarchar31},
};
enum ColumnListingIndex { C_COLNR, C_LEVEL, C_NAME, C_TYPE, C_LEN, C_PLACES, C_NULLSOK, C_GROUPCOL, C_PARENTNR,
                          C_OCCURS, C_OCCDEP, C_UPDTOK, C_TITLE, C_REMARKS };
constexpr std::uint32_t kLengthLimit = 32768;  // a logical length from here on reads as NULL

constexpr DescribeColumn kDatabasePrivileges[] = {
    {"object", kVarchar31},     {"select_priv", kChar1}, {"insert_priv", kChar1},  {"update_priv", kChar1},
    {"delete_priv", kChar1},    {"reference_priv", kChar1}, {"execute_priv", kChar1},
};
constexpr DescribeColumn kColumnPrivileges[] = {
    {"object", kVarchar31}, {"select_priv", kChar1}, {"insert_priv", kChar1}, {"update_priv", kChar1}};
// Serves both privilege layouts: the first four positions are the same in each, while those from
// P_DELETE on exist only in the seven-column one.
enum PrivilegeIndex { P_OBJECT, P_SELECT, P_INSERT, P_UPDATE, P_DELETE, P_REFERENCE, P_EXECUTE };
constexpr std::pair<PrivilegeIndex, std::uint32_t> kColumnRights[] = {
    {P_SELECT, wire::PRIV_SELECT}, {P_INSERT, wire::PRIV_INSERT}, {P_UPDATE, wire::PRIV_UPDATE}};
constexpr std::uint32_t kProcedureKind = 512;  // the only kind that EXECUTE applies to

RecordView find(const DatabaseUserEntry& user, ObjectKey key) {
  return user.dictionary->find_object(wire::key_kind(key), wire::key_id(key));
}

bool is_table_or_view(RecordView r) { return r.kind() == wire::OK_TABLE || r.kind() == wire::OK_VIEW; }

// "Y", "C" (on some columns only), "N", or "-" where the right does not apply.
const char* table_right(bool applies, bool owned, std::uint32_t word, bool on_some_column, PrivilegeBit bit) {
  if (!applies) return "-";
  // Ownership or a right on the whole object outranks column grants, so "C" appears only when the
  // object's own word lacks the bit.
  if (owned || (word & bit)) return "Y";
  return on_some_column ? "C" : "N";
}

// The grant argument is an index into the grant block, or -1 for an owned object, where the words
// stay 0 and ownership alone yields "Y".
void privilege_row(DescribeResult* out, RecordView r, bool owned, const wire::PrivilegeView& grants, int grant) {
  std::uint32_t word = 0, column_bits = 0;
  if (grant >= 0) {
    word = grants.grant_word(static_cast<std::size_t>(grant));
    // The words of all column grants are merged. SELECT on one column and UPDATE on another give
    // "C" under both rights.
    for (std::size_t j = 0; j < grants.column_grant_count(static_cast<std::size_t>(grant)); ++j)
      column_bits |= grants.column_grant_word(static_cast<std::size_t>(grant), j);
  }
  const bool table = is_table_or_view(r);
  RowWriter row(out->add_row(), out->columns);
  row.text(P_OBJECT, r.name());
  row.text(P_SELECT, table_right(table, owned, word, column_bits & PRIV_SELECT, PRIV_SELECT));
  row.text(P_INSERT, table_right(table, owned, word, column_bits & PRIV_INSERT, PRIV_INSERT));
  row.text(P_UPDATE, table_right(table, owned, word, column_bits & PRIV_UPDATE, PRIV_UPDATE));
  row.text(P_DELETE, owned || (word & PRIV_DELETE) ? "Y" : "N");
  // REFERENCE applies to domains only, as EXECUTE does to kProcedureKind; other kinds show "-".
  row.text(P_REFERENCE, r.kind() != wire::OK_DOMAIN ? "-" : owned || (word & PRIV_REFERENCE) ? "Y" : "N");
  row.text(P_EXECUTE, r.kind() != kProcedureKind ? "-" : owned || (word & PRIV_EXECUTE) ? "Y" : "N");
}

}  // namespace

ErrorCode dd_describe_columns(const DatabaseUserEntry& user, ObjectKey key, DescribeResult* out) {
  out->set_columns(kColumnListing, std::size(kColumnListing));
  const RecordView r = find(user, key);
  // The columns are already set here, so a failed call leaves a result with its layout and no
  // rows.
  if (!r || !is_table_or_view(r)) return err::kUnknownObject;
  // Item numbers start at 1 and run over the simple columns only; composite columns are not
  // listed.
  for (std::uint16_t i = 1; i <= r.simple_count(); ++i) {
    const ColumnView column = dd_describe_item(user, key, i);
    // For a column based on a domain this is the domain's type, so the row shows a data type and
    // not the domain.
    const TypeWord type = dd_column_type(column);
    const std::uint32_t length = type_logical_length(type);
    // A writer serves one row only, because the next add_row may move the row storage.
    RowWriter row(out->add_row(), out->columns);
    row.number(C_COLNR, i);
    row.number(C_LEVEL, 0);
    row.text(C_NAME, dd_column_name(column));
    row.number(C_TYPE, dal_type_of_word(type));
    // The field is a signed two-byte number, whose largest value is 32767.
    if (length >= kLengthLimit) row.null(C_LEN);
    else row.number(C_LEN, length);
    row.number(C_PLACES, type_scale(type));
    row.number(C_NULLSOK, dd_column_nulls_ok(column) ? 1 : 0);
    row.number(C_GROUPCOL, 0);
    row.number(C_PARENTNR, 0);
    row.number(C_OCCURS, 0);
    row.number(C_OCCDEP, 0);
    row.number(C_UPDTOK, 1);
    row.text(C_TITLE, "");
    row.text(C_REMARKS, "");
  }
  return err::kOk;
}

code::ErrorWord describe_privileges(const DatabaseUserEntry& user, ObjectKey key, DescribeResult* out,
                                    std::string* name) {
  const wire::PrivilegeView grants(&user.privilege_block);
  // The block is empty for a local dictionary, so the count is asked for only when there is one.
  const std::size_t grant_count = grants.empty() ? 0 : grants.grant_count();
  if (key == 0) {
    out->set_columns(kDatabasePrivileges, std::size(kDatabasePrivileges));
    if (user.is_dba()) return 0;
    const DictionaryArea& area = *user.dictionary;
    for (std::uint32_t at : area.by_name()) {
      const RecordView r = area.record(at);
      // Owned objects come first, in the dictionary's by_name order, followed by the grants in
      // block order.
      if (r.creator() == user.user_id) privilege_row(out, r, true, grants, -1);
    }
    for (std::size_t g = 0; g < grant_count; ++g) {
      // A grant on an object the dictionary lacks ends the listing with an error; rows added
      // before it stay in the result.
      const RecordView r = find(user, grants.grant_object(g));
      if (!r) {
        *name = std::to_string(grants.grant_object(g));
        return code::error_word(0, err::kUnknownObject);
      }
      privilege_row(out, r, false, grants, static_cast<int>(g));
    }
    return 0;
  }

  out->set_columns(kColumnPrivileges, std::size(kColumnPrivileges));
  const RecordView table = find(user, key);
  if (!table) {
    *name = std::to_string(key);
    return code::error_word(0, err::kUnknownObject);
  }
  const int grant = grants.empty() ? -1 : wire::find_grant(grants, key);
  const bool every_right = user.is_dba() || table.creator() == user.user_id;
  // With no grant on the table, only its creator or an administrator gets a listing.
  if (grant < 0 && !every_right) {
    *name = table.name();
    return code::error_word(0, err::kObjectPrivilege);
  }
  const std::uint32_t word = grant >= 0 ? grants.grant_word(static_cast<std::size_t>(grant)) : 0;
  for (std::uint16_t i = 1; i <= table.simple_count(); ++i) {
    // Starts from the table-wide rights and adds those granted on this column. With SELECT on the
    // table and UPDATE on column 3, row 3 reads Y, N, Y and the others Y, N, N.
    std::uint32_t column_word = word;
    if (grant >= 0)
      for (std::size_t j = 0; j < grants.column_grant_count(static_cast<std::size_t>(grant)); ++j)
        if (grants.column_grant_number(static_cast<std::size_t>(grant), j) == i)
          column_word |= grants.column_grant_word(static_cast<std::size_t>(grant), j);
    RowWriter row(out->add_row(), out->columns);
    row.text(P_OBJECT, dd_column_name(dd_describe_item(user, key, i)));
    for (const auto& [index, bit] : kColumnRights) row.text(index, every_right || (column_word & bit) ? "Y" : "N");
  }
  return 0;
}

}  // namespace brenvox::dictionary
