// Remarks in catalog_comments.
#include "dataserver/catalog/comments.h"

#include "dataserver/store/backend.h"

namespace dataserver::catalog {

namespace {

// Keeps one remark per object or column, with column number 0 standing for the object itself.
// set_comment checks the length, then uses exists to make sure the target is in the catalog, and
// only then writes; comment_of reads the remark back by the same three numbers.
bool exists(store::Connection* db, std::uint32_t kind, std::uint32_t id, std::uint16_t column) {
  auto s = db->prepare(column == 0
                           ? "SELECT 1 FROM catalog_objects WHERE kind = ?1 AND id = ?2"
                           : "SELECT 1 FROM catalog_columns WHERE object_kind = ?1 AND object_id = ?2 AND number = ?3");
  s->bind(1, std::int64_t{kind}).bind(2, std::int64_t{id});
  // Only the column query has a ?3, so this condition must match the one that chose the SQL.
  if (column != 0) s->bind(3, std::int64_t{column});
  return s->step() == store::Step::row;
}

}  // namespace

bool set_comment(store::Connection* db, std::uint32_t kind, std::uint32_t id, std::uint16_t column,
                 const std::string& remark, std::string* error) {
  // A size of exactly kCommentMax passes: 120 is stored, 121 is refused before the database is
  // asked.
  if (remark.size() > kCommentMax) {
    if (error) *error = "comment too long, the limit is " + std::to_string(kCommentMax) + " characters";
    return false;
  }
  if (!exists(db, kind, id, column)) {
    if (error) *error = "no such object or column";
    return false;
  }
  // The conflict clause replaces an earlier remark instead of failing on it. An empty remark is
  // stored like any other and does not delete the row.
  auto put = db->prepare(
      "INSERT INTO catalog_comments(object_kind, object_id, column_number, remark) "
      "VALUES(?1, ?2, ?3, ?4) ON CONFLICT(object_kind, object_id, column_number) "
      "DO UPDATE SET remark = excluded.remark");
  if (put->bind(1, std::int64_t{kind}).bind(2, std::int64_t{id}).bind(3, std::int64_t{column}).bind(4, remark).step() ==
      store::Step::done)
    return true;
  if (error) *error = db->last_error();
  return false;
}

// Nullopt means no remark could be read, while a remark stored empty comes back as an empty
// string.
std::optional<std::string> comment_of(store::Connection* db, std::uint32_t kind, std::uint32_t id,
                                      std::uint16_t column) {
  auto s = db->prepare(
      "SELECT remark FROM catalog_comments WHERE object_kind = ?1 AND object_id = ?2 AND column_number = ?3");
  if (s->bind(1, std::int64_t{kind}).bind(2, std::int64_t{id}).bind(3, std::int64_t{column}).step() != store::Step::row)
    return std::nullopt;
  return s->text(0);
}

}  // namespace dataserver::catalog
