// Writing a backup file, and reading a table's rows for one on SQLite,
// where they are already in the file's forms.
#include "dataserver/store/sqlite/table_backup.h"

#include "dataserver/store/sql_quoting.h"
#include "dataserver/store/sqlite/column_types.h"
#include "dataserver/store/sqlite/sqlite_backend.h"

namespace dataserver::sqlite {
namespace {

// Copies one table into a new SQLite file by pulling rows from a reader straight into an insert
// statement. write_backup opens the file and copy_rows creates the table, then alternates between
// next(), which binds a row, and the insert's own step. For an SQLite source, next() steps a
// SELECT and hands each value to copy_value.
class StoredRows final : public BackupRows {
 public:
  StoredRows(store::Connection& source, const std::string& table, const std::vector<BackupColumn>& columns) {
    std::string list;
    for (const BackupColumn& c : columns) list += (list.empty() ? "" : ", ") + sql_identifier(c.name);
    read_ = source.prepare("SELECT " + list + " FROM " + sql_identifier(table));
  }

  store::Step next(store::Statement& insert) override {
    const store::Step step = read_->step();
    if (step == store::Step::row)
      for (int i = 0; i < read_->column_count(); ++i) copy_value(*read_, i, insert);
    return step;
  }
  std::string error() const override { return read_->connection().last_error(); }

 private:
  std::unique_ptr<store::Statement> read_;
};

bool copy_rows(store::Connection& target, const std::string& table, const std::vector<BackupColumn>& columns,
               BackupRows& rows, std::string* error) {
  std::string create, marks;
  for (const BackupColumn& c : columns) {
    const auto type = declared_type(c.type);
    if (!type) return *error = "column " + c.name + ": a type the backup file cannot keep", false;
    // Taken before create grows, so both lists get the same separators: two columns give marks "?,
    // ?".
    const std::string separator = create.empty() ? "" : ", ";
    create += separator + sql_identifier(c.name) + " " + *type;
    marks += separator + "?";
  }
  if (create.empty()) return *error = "no columns", false;
  // One transaction spans the table and its rows; a failure returns before COMMIT, so no partial
  // copy is committed.
  if (!target.execute("BEGIN", error) ||
      !target.execute("CREATE TABLE " + sql_identifier(table) + " (" + create + ")", error))
    return false;
  auto write = target.prepare("INSERT INTO " + sql_identifier(table) + " VALUES (" + marks + ")");
  if (!write->ok()) return *error = target.last_error(), false;
  store::Step step;
  while ((step = rows.next(*write)) == store::Step::row) {
    if (write->step() != store::Step::done) return *error = target.last_error(), false;
    // SQLite refuses new bindings on a stepped statement until it is reset, so this must precede
    // the following next().
    write->reset();
  }
  // The loop also ends when reading fails; that message comes from the source, not the target.
  if (step != store::Step::done) return *error = rows.error(), false;
  return target.execute("COMMIT", error);
}

}  // namespace

void copy_value(const store::Statement& from, int column, store::Statement& to) {
  // Columns count from 0 and parameters from 1, so column 0 fills parameter 1.
  const int at = column + 1;
  // The value's own kind decides, not the column's declared type, since SQLite may store different
  // kinds in one column.
  switch (from.kind(column)) {
    case store::ValueKind::null: to.bind_null(at); break;
    case store::ValueKind::integer: to.bind(at, from.number(column)); break;
    case store::ValueKind::real: to.bind_double(at, from.real(column)); break;
    case store::ValueKind::text: to.bind(at, from.text_view(column)); break;
    case store::ValueKind::blob: to.bind_blob(at, from.blob_view(column)); break;
  }
}

std::unique_ptr<BackupRows> stored_rows(store::Connection& source, const std::string& table,
                                        const std::vector<BackupColumn>& columns) {
  // The reader keeps a statement prepared on source, so source must outlive it.
  return std::make_unique<StoredRows>(source, table, columns);
}

bool write_backup(const std::string& path, const std::string& table, const std::vector<BackupColumn>& columns,
                  BackupRows& rows, std::string* error) {
  auto target = open_database(path, OpenMode::read_write, error);
  return target && copy_rows(*target, table, columns, rows, error);
}

}  // namespace dataserver::sqlite
