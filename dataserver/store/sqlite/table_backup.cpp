// Copying a table into a backup file, value by value through the backend
// interface; only the reading of the source's columns is SQLite's.
#include "dataserver/store/sqlite/table_backup.h"

#include <cctype>

#include "dataserver/store/sqlite/sqlite_backend.h"

namespace dataserver::sqlite {
namespace {

// A column name as the backend reports it, quoted with any quote doubled.
std::string quoted_column(const std::string& name) {
  std::string out = "\"";
  for (const char c : name) out += c == '"' ? std::string(2, c) : std::string(1, c);
  return out + "\"";
}

// A declared backend type that may be written again as it is.
bool plain_type(const std::string& type) {
  for (const char c : type)
    if (!std::isalnum(static_cast<unsigned char>(c)) && c != ' ' && c != '(' && c != ')' && c != ',') return false;
  return true;
}

// Binds the current value of a source column to the target's parameter.
void copy_value(const store::Statement& from, int column, store::Statement& to) {
  const int at = column + 1;
  switch (from.kind(column)) {
    case store::ValueKind::null: to.bind_null(at); break;
    case store::ValueKind::integer: to.bind(at, from.number(column)); break;
    case store::ValueKind::real: to.bind_double(at, from.real(column)); break;
    case store::ValueKind::text: to.bind(at, from.text_view(column)); break;
    case store::ValueKind::blob: to.bind_blob(at, from.blob_view(column)); break;
  }
}

bool copy_rows(store::Connection& source, store::Connection& target, const std::string& table, std::string* error) {
  std::string columns, create, marks;
  {
    auto info = source.prepare("PRAGMA table_info(" + table + ")");
    while (info->step() == store::Step::row) {
      const std::string name = info->text(1), type = info->text(2);
      const std::string separator = columns.empty() ? "" : ", ";
      columns += separator + quoted_column(name);
      create += separator + quoted_column(name) + (plain_type(type) && !type.empty() ? " " + type : "");
      marks += separator + "?";
    }
  }
  if (columns.empty()) return *error = "no columns", false;
  if (!target.execute("BEGIN", error) || !target.execute("CREATE TABLE " + table + " (" + create + ")", error))
    return false;
  auto read = source.prepare("SELECT " + columns + " FROM " + table);
  auto write = target.prepare("INSERT INTO " + table + " VALUES (" + marks + ")");
  bool ok = read->ok() && write->ok();
  store::Step step = store::Step::done;
  while (ok && (step = read->step()) == store::Step::row) {
    for (int i = 0; i < read->column_count(); ++i) copy_value(*read, i, *write);
    ok = write->step() == store::Step::done;
    write->reset();
  }
  ok = ok && step == store::Step::done;
  if (!ok) *error = source.last_error() + "; " + target.last_error();
  return ok && target.execute("COMMIT", error);
}

}  // namespace

bool backup_table(store::Connection& source, const std::string& table, const std::string& path, std::string* error) {
  auto target = open_database(path, OpenMode::read_write, error);
  return target && copy_rows(source, *target, table, error);
}

}  // namespace dataserver::sqlite
