// Remarks in catalog_comments.
#include "dataserver/catalog/comments.h"

#include "dataserver/store/sqlite/sqlite_statement.h"

namespace dataserver::catalog {

namespace {

bool exists(sqlite3* db, std::uint32_t kind, std::uint32_t id, std::uint16_t column) {
  sqlite::Statement s(db, column == 0
                              ? "SELECT 1 FROM catalog_objects WHERE kind = ?1 AND id = ?2"
                              : "SELECT 1 FROM catalog_columns WHERE object_kind = ?1 AND object_id = ?2 AND number = ?3");
  s.bind(1, std::int64_t{kind}).bind(2, std::int64_t{id});
  if (column != 0) s.bind(3, std::int64_t{column});
  return s.step() == SQLITE_ROW;
}

}  // namespace

bool set_comment(sqlite3* db, std::uint32_t kind, std::uint32_t id, std::uint16_t column, const std::string& remark,
                 std::string* error) {
  if (remark.size() > kCommentMax) {
    if (error) *error = "comment too long, the limit is " + std::to_string(kCommentMax) + " characters";
    return false;
  }
  if (!exists(db, kind, id, column)) {
    if (error) *error = "no such object or column";
    return false;
  }
  sqlite::Statement put(db,
                        "INSERT INTO catalog_comments(object_kind, object_id, column_number, remark) "
                        "VALUES(?1, ?2, ?3, ?4) ON CONFLICT(object_kind, object_id, column_number) "
                        "DO UPDATE SET remark = excluded.remark");
  if (put.bind(1, std::int64_t{kind}).bind(2, std::int64_t{id}).bind(3, std::int64_t{column}).bind(4, remark).step() ==
      SQLITE_DONE)
    return true;
  if (error) *error = sqlite3_errmsg(db);
  return false;
}

std::optional<std::string> comment_of(sqlite3* db, std::uint32_t kind, std::uint32_t id, std::uint16_t column) {
  sqlite::Statement s(db,
                      "SELECT remark FROM catalog_comments WHERE object_kind = ?1 AND object_id = ?2 AND column_number = ?3");
  if (s.bind(1, std::int64_t{kind}).bind(2, std::int64_t{id}).bind(3, std::int64_t{column}).step() != SQLITE_ROW)
    return std::nullopt;
  return s.text(0);
}

}  // namespace dataserver::catalog
