// Reading a table's rows on PostgreSQL into the SQLite store's forms.
#include "dataserver/store/postgresql/backup_rows.h"

#include <cstdlib>
#include <optional>
#include <string_view>

#include "dataserver/store/column_storage.h"
#include "dataserver/store/long_decimal.h"
#include "dataserver/store/postgresql/identifiers.h"
#include "dataserver/store/sql_quoting.h"

namespace dataserver::postgresql {
namespace {

using namespace brenvox;

// What a column's values need before they go into the file.
enum class Form { as_read, decimal, long_decimal, float4, time, timestamp };

// The choice rests on the declared type alone, so it is made once per column and not per value.
// FLOAT splits by length: a 4-byte one needs its own rounding, while a longer one is copied as it
// was read.
Form form_of(TypeWord type) {
  switch (type_storage(type)) {
    case SC_DECIMAL:
    case SC_MONEY: return is_long_decimal(type) ? Form::long_decimal : Form::decimal;
    case SC_FLOAT: return type_length(type) == 4 ? Form::float4 : Form::as_read;
    case SC_TIME: return Form::time;
    case SC_TIMESTAMP: return Form::timestamp;
    default: return Form::as_read;
  }
}

// An undeclared scale counts as 0. Reading and restoring both take the scale from here, so they
// agree on the power of ten.
unsigned decimal_scale(TypeWord type) {
  const unsigned scale = type_scale(type);
  return scale == kScaleUndeclared ? 0 : scale;
}

// An exact decimal's text ("-12.50") as a count of the scale's last digit,
// digits past it dropped; nullopt for any other text or a count past 64 bits.
std::optional<std::int64_t> decimal_count(std::string_view text, unsigned scale) {
  // The sign comes off first, so a lone "-" leaves no whole digits and is refused below, as ".5"
  // is.
  const bool negative = !text.empty() && text.front() == '-';
  if (negative) text.remove_prefix(1);
  const std::size_t point = text.find('.');
  const std::string_view whole = text.substr(0, point);
  const std::string_view fraction = point == std::string_view::npos ? std::string_view() : text.substr(point + 1);
  if (whole.empty()) return std::nullopt;
  std::int64_t count = 0;
  // Runs over the whole digits and then exactly scale more, with '0' standing in for missing ones.
  // At scale 2, "-12.5" reads 1, 2, 5, 0 and gives -1250, and "12.509" gives 1250.
  for (std::size_t i = 0; i < whole.size() + scale; ++i) {
    const char c = i < whole.size() ? whole[i] : i - whole.size() < fraction.size() ? fraction[i - whole.size()] : '0';
    // Digits of a negative number are subtracted as they come, so the lowest 64-bit value is
    // reached without first forming its positive, which would overflow. A text such as "NaN" stops
    // at its first letter.
    if (c < '0' || c > '9' || __builtin_mul_overflow(count, 10, &count) ||
        __builtin_add_overflow(count, negative ? -(c - '0') : c - '0', &count))
      return std::nullopt;
  }
  return count;
}

// PostgreSQL writes a time's fraction of a second without its trailing
// zeros ("08:30:00.5"); the store keeps hundredths, and none when zero.
std::string stored_time(std::string_view text) {
  // "08:30:00" is 8 characters, so a fraction can only start at index 8; a text without one is
  // returned unchanged.
  if (text.size() <= 8 || text[8] != '.') return std::string(text);
  // Cuts and does not round: "5" becomes "50", "129" becomes "12", and "004" becomes "00", which
  // drops the fraction altogether.
  std::string hundredths(text.substr(9, 2));
  hundredths.resize(2, '0');
  return std::string(text.substr(0, 8)) + (hundredths == "00" ? "" : "." + hundredths);
}

// A forward-only reader: the constructor builds the SELECT, and each call of next moves one row
// into the parameters of the caller's INSERT. A bad name found during construction is kept in
// fault_ and reported by the first next.
class PostgresqlRows final : public sqlite::BackupRows {
 public:
  // The order of columns fixes the select list, forms_, scales_ and the INSERT's parameters alike,
  // so the four must stay in step.
  PostgresqlRows(store::Connection& source, const std::string& table,
                 const std::vector<sqlite::BackupColumn>& columns) {
    std::string list;
    for (const sqlite::BackupColumn& c : columns) {
      const auto name = quoted_identifier(c.name);
      if (!name) {
        fault_ = "column " + c.name + ": not a valid name";
        return;
      }
      list += (list.empty() ? "" : ", ") + *name;
      forms_.push_back(form_of(c.type));
      scales_.push_back(decimal_scale(c.type));
    }
    const auto from = quoted_identifier(table);
    if (!from) {
      fault_ = "table " + table + ": not a valid name";
      return;
    }
    // In the order the rows were stored, as SQLite's own scan reads them.
    read_ = source.prepare("SELECT " + list + " FROM " + *from + " ORDER BY " + sql_identifier(kRowIdentifierColumn));
  }

  // Binds the row but does not run the INSERT; that is left to the caller. After an error some
  // parameters may already hold values of the failed row.
  store::Step next(store::Statement& insert) override {
    if (!read_) return store::Step::error;
    const store::Step step = read_->step();
    if (step != store::Step::row) return step;
    for (int i = 0; i < read_->column_count(); ++i)
      if (!convert_value(i, insert)) return store::Step::error;
    return step;
  }
  // A conversion can fail after a good read, when the connection has no error to tell, so fault_
  // goes first. After a bad name there is no statement to ask.
  std::string error() const override { return fault_.empty() ? read_->connection().last_error() : fault_; }

 private:
  bool convert_value(int column, store::Statement& to) {
    // Result columns count from 0, parameters from 1.
    const int at = column + 1;
    const store::Statement& from = *read_;
    // Nulls are settled before the switch, so no conversion has to parse one.
    if (from.is_null(column)) {
      to.bind_null(at);
      return true;
    }
    switch (forms_[static_cast<std::size_t>(column)]) {
      case Form::decimal: {
        const auto count = decimal_count(from.text_view(column), scales_[static_cast<std::size_t>(column)]);
        if (!count) {
          fault_ = "not an exact number: " + from.text(column);
          return false;
        }
        to.bind(at, *count);
        return true;
      }
      case Form::long_decimal: {
        // The store keeps the key of the count.
        const auto count = count_of_text(from.text_view(column), scales_[static_cast<std::size_t>(column)]);
        if (!count) {
          fault_ = "not an exact number: " + from.text(column);
          return false;
        }
        const std::string key = decimal_key(*count);
        to.bind_blob(at, std::span(reinterpret_cast<const std::uint8_t*>(key.data()), key.size()));
        return true;
      }
      // Parsing "0.1" straight to a double would give a different number from the float's own
      // value, about 0.100000001.
      case Form::float4:
        // Widened from the float the column holds, as the store widens it.
        to.bind_double(at, static_cast<double>(std::strtof(from.text(column).c_str(), nullptr)));
        return true;
      case Form::time: to.bind(at, stored_time(from.text_view(column))); return true;
      case Form::timestamp: {
        const std::string_view text = from.text_view(column);
        const std::size_t space = text.find(' ');
        // A text with no space, such as "infinity", has no time part to shorten and goes in whole.
        if (space == std::string_view::npos) to.bind(at, text);
        else to.bind(at, std::string(text.substr(0, space + 1)) + stored_time(text.substr(space + 1)));
        return true;
      }
      case Form::as_read: break;
    }
    sqlite::copy_value(from, column, to);
    return true;
  }

  std::unique_ptr<store::Statement> read_;
  // Both vectors are indexed by result column; scales_ has an entry for other types too, so that
  // the indexes match.
  std::vector<Form> forms_;
  std::vector<unsigned> scales_;
  std::string fault_;
};

}  // namespace

// Rows are fetched as next is called, so the source connection must stay open while the result is
// in use. The result is not null even for a bad name.
std::unique_ptr<sqlite::BackupRows> backup_rows(store::Connection& source, const std::string& table,
                                                const std::vector<sqlite::BackupColumn>& columns) {
  return std::make_unique<PostgresqlRows>(source, table, columns);
}

// Gives an SQL expression with a single parameter that turns a stored value back into the column's
// PostgreSQL type.
std::string restored_value(TypeWord type) {
  switch (type_storage(type)) {
    case SC_DECIMAL:
    case SC_MONEY: {
      const unsigned scale = decimal_scale(type);
      if (scale == 0) return "CAST(? AS numeric)";
      // Undoes the count: at scale 2 the divisor is 100 and 1250 becomes 12.50. The cast to
      // numeric matters, since an integer division would give 12.
      return "CAST(? AS numeric) / 1" + std::string(scale, '0');
    }
    // Splits at the same length as form_of, so a 4-byte FLOAT returns to the precision it was read
    // with.
    case SC_FLOAT: return type_length(type) == 4 ? "CAST(? AS real)" : "CAST(? AS double precision)";
    case SC_BOOLEAN:
    case SC_SIGNED:
    case SC_UNSIGNED: return "CAST(? AS bigint)";
    case SC_DATE: return "CAST(? AS date)";
    case SC_TIME: return "CAST(? AS time)";
    case SC_TIMESTAMP: return "CAST(? AS timestamp)";
    case SC_BINARY:
    case SC_VARBINARY:
    case SC_LONGBIN:
    case SC_UNICODE: return "CAST(? AS bytea)";
    default: return "CAST(? AS text)";
  }
}

}  // namespace dataserver::postgresql
