// Recording through SQLite's statement trace, replay through its C API.
#include "bench/bill_run/store_replay.h"

#include <sqlite3.h>
#include <sys/resource.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string_view>

#include "dataserver/store/sqlite/value_functions.h"

namespace bench {
namespace {

// Turns the statements SQLite runs on one file into a list of calls that can run again with the
// same values. A trace callback, set on connections opened between trace and untrace, hands each
// statement's SQL and expanded text to record, which compares the two to recover the bound values
// and packs them into one byte buffer. replay then walks that buffer in recorded order. Nothing is
// kept until recording is switched on. The callback reaches the recording through this one
// pointer, so one recording is traced at a time.
StoreRecording* traced = nullptr;

int on_statement(unsigned, void*, void* statement, void* text) {
  // A trigger's statements run inside the one that fired it.
  if (!traced || std::strncmp(static_cast<const char*>(text), "--", 2) == 0) return 0;
  auto* s = static_cast<sqlite3_stmt*>(statement);
  // The expanded text belongs to the caller and is freed below. It is null when SQLite cannot
  // build it; record then counts the statement as unread, and freeing null does nothing.
  char* expanded = sqlite3_expanded_sql(s);
  traced->record(sqlite3_sql(s), expanded, sqlite3_db_filename(sqlite3_db_handle(s), "main"));
  sqlite3_free(expanded);
  return 0;
}

// SQLite calls this for each new connection; a result other than SQLITE_OK would make the opening
// fail.
int trace_connection(sqlite3* db, const char**, const void*) {
  sqlite3_trace_v2(db, SQLITE_TRACE_STMT, on_statement, nullptr);
  return SQLITE_OK;
}

// Eight raw bytes in the machine's own order, which is enough because replay copies them back in
// the same process.
void put_number(std::string& out, const void* bytes) { out.append(static_cast<const char*>(bytes), 8); }

// The length goes first, in four bytes, so the value may hold quotes or zero bytes and replay
// still finds its end.
void put_bytes(std::string& out, std::string_view bytes) {
  const auto size = static_cast<std::uint32_t>(bytes.size());
  out.append(reinterpret_cast<const char*>(&size), 4);
  out.append(bytes);
}

// The end of the quoted run at sql[i] (a string, a quoted name, a
// comment), or i when none starts there.
std::size_t quoted_end(std::string_view sql, std::size_t i) {
  // A doubled closing quote stands for the character itself and does not end the run, except in
  // brackets: 'a''b' from 0 gives 6. A run that is never closed reaches to the end of the text.
  // Question marks inside these runs are thus not taken for parameters.
  const char c = sql[i];
  if (c == '-' && i + 1 < sql.size() && sql[i + 1] == '-') {
    const std::size_t end = sql.find('\n', i);
    return end == std::string_view::npos ? sql.size() : end;
  }
  if (c == '/' && i + 1 < sql.size() && sql[i + 1] == '*') {
    const std::size_t end = sql.find("*/", i + 2);
    return end == std::string_view::npos ? sql.size() : end + 2;
  }
  if (c != '\'' && c != '"' && c != '`' && c != '[') return i;
  const char close = c == '[' ? ']' : c;
  for (std::size_t j = i + 1; j < sql.size(); ++j) {
    if (sql[j] != close) continue;
    if (close != ']' && j + 1 < sql.size() && sql[j + 1] == close) {
      ++j;
      continue;
    }
    return j + 1;
  }
  return sql.size();
}

// Setting bit 0x20 makes a letter lower case, so F and f both give 15. The caller passes only hex
// digits.
int hex(char c) { return c <= '9' ? c - '0' : (c | 0x20) - 'a' + 10; }

// One value as SQLite expands it, at text[j], appended to out; false when
// it is none of them.
bool read_value(std::string_view text, std::size_t& j, int index, std::string& out) {
  // Each packed value starts with three bytes, the kind and a two-byte parameter number; replay
  // steps over the same three.
  const auto head = [&](char kind) {
    out += kind;
    const auto number = static_cast<std::uint16_t>(index);
    out.append(reinterpret_cast<const char*>(&number), 2);
  };
  const std::string_view rest = text.substr(j);
  if (rest.starts_with("NULL")) {
    head('n');
    j += 4;
    return true;
  }
  if (rest.starts_with("'")) {
    std::string value;
    for (std::size_t k = 1; k < rest.size(); ++k) {
      if (rest[k] != '\'') {
        value += rest[k];
        continue;
      }
      // Two quotes in a row are one quote of the value: 'it''s' is stored as the four bytes it's,
      // and j moves on by seven.
      if (k + 1 < rest.size() && rest[k + 1] == '\'') {
        value += '\'';
        ++k;
        continue;
      }
      head('t');
      put_bytes(out, value);
      j += k + 1;
      return true;
    }
    return false;
  }
  if (rest.starts_with("x'")) {
    const std::size_t end = rest.find('\'', 2);
    // With x' in front, the closing quote is at an even offset exactly when the digits come in
    // pairs: in x'0A' it is at 4, and the value is one byte, 10.
    if (end == std::string_view::npos || end % 2 != 0) return false;
    std::string value;
    for (std::size_t k = 2; k < end; k += 2) value += static_cast<char>(hex(rest[k]) * 16 + hex(rest[k + 1]));
    head('b');
    put_bytes(out, value);
    j += end + 1;
    return true;
  }
  if (rest.starts_with("zeroblob(")) {
    const std::size_t end = rest.find(')');
    if (end == std::string_view::npos) return false;
    head('b');
    // Stored as real zero bytes, so replay binds it like any other blob: zeroblob(3) becomes three
    // of them.
    put_bytes(out, std::string(std::strtoul(std::string(rest.substr(9, end - 9)).c_str(), nullptr, 10), '\0'));
    j += end + 1;
    return true;
  }
  std::size_t k = 0;
  bool real = false;
  // strchr also finds the terminating zero of its list, hence the separate test for a zero byte.
  while (k < rest.size() && std::strchr("+-0123456789.eE", rest[k]) && rest[k] != '\0') {
    real = real || rest[k] == '.' || rest[k] == 'e' || rest[k] == 'E';
    ++k;
  }
  if (k == 0) return false;
  const std::string number(rest.substr(0, k));
  // A point or an exponent keeps the value a double, so 2.0 is bound again as a real and 2 as an
  // integer.
  if (real) {
    const double value = std::strtod(number.c_str(), nullptr);
    head('f');
    put_number(out, &value);
  } else {
    const std::int64_t value = std::strtoll(number.c_str(), nullptr, 10);
    head('i');
    put_number(out, &value);
  }
  j += k;
  return true;
}

// The values bound to sql, read from its expanded text into out.
bool read_values(std::string_view sql, std::string_view expanded, std::string& out) {
  // i walks the SQL and j its expanded text. Outside parameters both must show the same
  // characters; at a parameter i passes the question mark and its digits while j passes the value.
  // Any difference, such as a named parameter would cause, rejects the statement.
  std::size_t i = 0, j = 0;
  int last = 0;
  while (i < sql.size()) {
    if (const std::size_t end = quoted_end(sql, i); end != i) {
      if (expanded.substr(j, end - i) != sql.substr(i, end - i)) return false;
      j += end - i;
      i = end;
      continue;
    }
    if (sql[i] != '?') {
      if (j >= expanded.size() || expanded[j] != sql[i]) return false;
      ++i;
      ++j;
      continue;
    }
    int index = 0;
    for (++i; i < sql.size() && sql[i] >= '0' && sql[i] <= '9'; ++i) index = index * 10 + (sql[i] - '0');
    // A bare question mark takes the number after the largest so far, as in SQLite: after ?5 comes
    // 6.
    if (index == 0) index = last + 1;
    last = std::max(last, index);
    if (!read_value(expanded, j, index, out)) return false;
  }
  // Text left over means that the two got out of step, so the values cannot be relied on.
  return j == expanded.size();
}

}  // namespace

void StoreRecording::trace(const std::string& path) {
  std::error_code ignored;
  // Links and relative parts are resolved here and in record, so that two spellings of one path
  // compare equal.
  path_ = std::filesystem::weakly_canonical(path, ignored).string();
  traced = this;
  sqlite3_auto_extension(reinterpret_cast<void (*)()>(trace_connection));
}

// Connections still open keep their trace callback, but it returns at once when the pointer is
// null; cancelling only spares later connections.
void StoreRecording::untrace() {
  on_ = false;
  traced = nullptr;
  sqlite3_cancel_auto_extension(reinterpret_cast<void (*)()>(trace_connection));
}

void StoreRecording::record(const char* sql, const char* expanded, const char* file) {
  if (!on_ || !sql) return;
  // SQLite keeps one name per connection: each is resolved once.
  if (file != last_file_) {
    std::error_code ignored;
    last_file_ = file;
    last_file_ours_ = file && std::filesystem::weakly_canonical(file, ignored).string() == path_;
  }
  if (!last_file_ours_) {
    ++elsewhere_;
    return;
  }
  // read_values may have appended some values before it fails; cutting the buffer back to this
  // size removes them.
  const std::size_t at = values_.size();
  if (!expanded || !read_values(sql, expanded, values_)) {
    values_.resize(at);
    ++unread_;
    return;
  }
  // The next free number is taken only when the text is new, so it is also the text's place in
  // texts_.
  const auto [it, added] = ids_.try_emplace(sql, static_cast<std::uint32_t>(texts_.size()));
  if (added) texts_.push_back(sql);
  // Offsets and not pointers, because the buffer may move as it grows.
  calls_.push_back({it->second, at, values_.size()});
}

// User and system time together, over all threads of the process, so an in-process server's work
// is counted too.
double process_cpu_seconds() {
  rusage used{};
  getrusage(RUSAGE_SELF, &used);
  const auto seconds = [](const timeval& t) { return static_cast<double>(t.tv_sec) + t.tv_usec / 1e6; };
  return seconds(used.ru_utime) + seconds(used.ru_stime);
}

double StoreRecording::replay(const std::string& path, double* cpu) const {
  sqlite3* db = nullptr;
  // The value functions are registered before anything is prepared, since SQLite refuses a
  // statement that names a function it does not know.
  if (sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK ||
      !dataserver::sqlite::register_value_functions(db)) {
    std::fprintf(stderr, "the store replay could not open %s: %s\n", path.c_str(), sqlite3_errmsg(db));
    sqlite3_close(db);
    return -1;
  }
  std::vector<sqlite3_stmt*> prepared(texts_.size(), nullptr);
  std::size_t failed = 0;
  std::string first_failure;
  bool prepared_all = true;
  const double cpu_start = process_cpu_seconds();
  const auto start = std::chrono::steady_clock::now();
  for (const Call& call : calls_) {
    // Prepared at its first use, inside the timing, then kept for later calls with the same text.
    sqlite3_stmt*& s = prepared[call.text];
    if (!s && sqlite3_prepare_v3(db, texts_[call.text].c_str(), -1, SQLITE_PREPARE_PERSISTENT, &s, nullptr) !=
                  SQLITE_OK) {
      std::fprintf(stderr, "the store replay could not prepare %s: %s\n", texts_[call.text].c_str(), sqlite3_errmsg(db));
      prepared_all = false;
      break;
    }
    for (std::size_t at = call.values_at; at < call.values_end;) {
      const char kind = values_[at];
      std::uint16_t index;
      std::memcpy(&index, values_.data() + at + 1, 2);
      at += 3;
      if (kind == 'n') {
        sqlite3_bind_null(s, index);
      } else if (kind == 'i' || kind == 'f') {
        if (kind == 'i') {
          std::int64_t value;
          std::memcpy(&value, values_.data() + at, 8);
          sqlite3_bind_int64(s, index, value);
        } else {
          double value;
          std::memcpy(&value, values_.data() + at, 8);
          sqlite3_bind_double(s, index, value);
        }
        at += 8;
      } else {
        std::uint32_t size;
        std::memcpy(&size, values_.data() + at, 4);
        const char* bytes = values_.data() + at + 4;
        // SQLITE_STATIC makes SQLite use the bytes in place without a copy; values_ does not
        // change during the replay, and the bindings are cleared after each call.
        if (kind == 't') sqlite3_bind_text(s, index, bytes, static_cast<int>(size), SQLITE_STATIC);
        else
          sqlite3_bind_blob(s, index, bytes, static_cast<int>(size), SQLITE_STATIC);
        at += 4 + size;
      }
    }
    int step;
    // Each column read as its own type, as the server's row encoder does.
    while ((step = sqlite3_step(s)) == SQLITE_ROW)
      for (int c = 0, n = sqlite3_column_count(s); c < n; ++c) {
        const int type = sqlite3_column_type(s, c);
        const std::int64_t value = type == SQLITE_INTEGER ? sqlite3_column_int64(s, c)
                                   : type == SQLITE_FLOAT ? static_cast<std::int64_t>(sqlite3_column_double(s, c))
                                   : type == SQLITE_TEXT  ? reinterpret_cast<std::intptr_t>(sqlite3_column_text(s, c))
                                   : type == SQLITE_BLOB  ? reinterpret_cast<std::intptr_t>(sqlite3_column_blob(s, c))
                                                          : 0;
        // Makes the value count as used, so the optimiser cannot drop the column reads.
        asm volatile("" : : "r"(value) : "memory");
      }
    // A failing statement does not stop the replay or change its result; only the first message is
    // kept, for the report after the timing.
    if (step != SQLITE_DONE && failed++ == 0) first_failure = sqlite3_errmsg(db);
    // SQLite refuses new bindings on a statement that has been stepped and not reset.
    sqlite3_reset(s);
    sqlite3_clear_bindings(s);
  }
  const std::chrono::duration<double> took = std::chrono::steady_clock::now() - start;
  if (cpu) *cpu = process_cpu_seconds() - cpu_start;
  if (failed)
    std::fprintf(stderr, "  the store replay: %zu of %zu statements failed, the first: %s\n", failed, calls_.size(),
                 first_failure.c_str());
  // Statements go before the connection, which sqlite3_close would otherwise leave open; slots
  // never prepared are null, which finalize accepts.
  for (sqlite3_stmt* s : prepared) sqlite3_finalize(s);
  sqlite3_close(db);
  return prepared_all ? took.count() : -1;
}

}  // namespace bench
