/*
 * Puts a session's calls into its log file through a 256-byte buffer held in the log record. An
 * entry runs in a fixed order: apilog_reopen opens the file at its end, the put functions fill the
 * buffer, and apilog_flush with close writes the rest out and closes the file. Submitted text
 * first goes through the record's secret filter, which may hold characters back until a later
 * call. The column and the open quote stay in the record between entries, because one script line
 * is often built by several calls.
 */
#include "engine/apilog/api_log.h"

#include <cstdio>
#include <cstring>
#include <optional>

#include "engine/base/wellknown_files.h"
#include "platform/clock/clock.h"

namespace brenvox {

namespace {

// When the first log of the process was opened.
std::optional<DateTimeRecord> library_start_time;

// The banner is written as a script comment, so a replay of the log skips it.
void put_banner(ApiLogRecord* log, const DateTimeRecord& t, const char* what) {
  char line[128];
  std::snprintf(line, sizeof line, "/* *** %d/%d/%d %d:%d:%d.%d *** %s */", t.month, t.day, t.year,
                t.hour, t.minute, t.second, t.hundredths, what);
  apilog_put_string(log, line);
  apilog_put_char(log, '\n');
}

// The log is opened without following a link: a link planted where the log
// goes must not send what the caller sent into another file.
bool writable_without_link(const char* path) {
  OsFile file = kNoFile;
  if (os_file_open_no_link(&file, path) != 0) return false;
  // This was just a probe: the handle is not kept, since each entry opens the file anew.
  os_file_close(file);
  return true;
}

// A named file is created when missing (as a private file: a log holds what
// the caller sent); one that exists must be writable.
bool prepare_named_file(const char* name) {
  SysError error = os_file_create_private(name);
  if (error == os::kAlreadyExists || error == os::kFileExists) return writable_without_link(name);
  return error == 0;
}

}  // namespace

int apilog_open(ApiLog& log, std::uint32_t session_number, const char* name) {
  DateTimeRecord now = clock_ms();
  // Set before anything can fail, so a first open that fails still fixes the start time shown by
  // later banners.
  if (!library_start_time) library_start_time = now;
  bool has_name = name != nullptr && *name != '\0';
  if (!has_name && log && log->named) return 1;

  // This destroys an earlier record together with its filter state, so a failure below leaves the
  // session without a log even if it had one.
  log = std::make_unique<ApiLogRecord>();
  if (has_name) {
    if (!prepare_named_file(name)) {
      log.reset();
      return 0;
    }
    log->named = true;
    log->path = name;
    log->located_path = name;
  } else {
    log->session_number = session_number;
    std::string directory, file;
    SysError error = 0;
    if (wellknown_file_path(nullptr, kFileApiLog, session_number, kCreateByItem, nullptr,
                            &directory, &file, &error) != 0) {
      log.reset();
      return 0;
    }
    log->located_path = directory + file;
    log->path = log->located_path;
    if (!writable_without_link(log->path.c_str())) {
      log.reset();
      return 0;
    }
  }
  // A file that cannot be opened now still counts as success: the record stays, the banners are
  // left out, and later entries try the file again.
  if (!apilog_reopen(log.get())) return 1;
  put_banner(log.get(), *library_start_time, "LIBRARY STARTED");
  put_banner(log.get(), now, "LOG INITIALIZED - CLinit.");
  apilog_flush(log.get(), true);
  return 1;
}

void apilog_release(ApiLog& log) {
  if (log && log->handle != kNoFile) os_file_close(log->handle);
  log.reset();
}

// Resets the buffer but not column or open_quote, since the entry may continue a line begun by an
// earlier one. Expects the handle to be closed, because it is overwritten.
bool apilog_reopen(ApiLogRecord* log) {
  log->fill = 0;
  OsFile file = kNoFile;
  SysError error = os_file_open_no_link(&file, log->path.c_str());
  // A log file removed between two entries is created again, without banners. If creation fails,
  // the first error stands and the entry is dropped.
  if (error == os::kFileNotFound && os_file_create_private(log->path.c_str()) == 0)
    error = os_file_open_no_link(&file, log->path.c_str());
  if (error != 0) return false;
  // Without this the entry would not be appended; a file that cannot be positioned is closed
  // unwritten.
  if (os_file_seek_end(file) != 0) {
    os_file_close(file);
    return false;
  }
  log->handle = file;
  return true;
}

void apilog_flush(ApiLogRecord* log, bool close) {
  // The result of the write is not looked at, and fill goes back to 0 either way, so a failing
  // file cannot make the buffer overrun.
  if (log->handle != kNoFile && log->fill > 0) os_file_write(log->handle, log->buffer, log->fill);
  log->fill = 0;
  if (close && log->handle != kNoFile) {
    os_file_close(log->handle);
    log->handle = kNoFile;
  }
}

void apilog_put_raw(ApiLogRecord* log, char c) {
  // Flushing as soon as the last place is filled keeps fill below the buffer size on entry.
  log->buffer[log->fill++] = c;
  if (log->fill == kApiLogBufferSize) apilog_flush(log, false);
}

// Tracks the column and the open string while passing characters on. A doubled quote closes the
// string and opens it again, and the other kind of quote inside a string changes nothing.
void apilog_put_char(ApiLogRecord* log, char c) {
  log->column = c == '\r' || c == '\n' ? 0 : log->column + 1;
  if (c == '\'' || c == '"') {
    if (log->open_quote == 0) {
      log->open_quote = c;
    } else if (log->open_quote == c) {
      log->open_quote = 0;
    }
  }
  apilog_put_raw(log, c);
  // Long lines are broken where the script reads the same either way.
  if ((c == ' ' || c == '\t') && log->column > kApiLogBreakColumn && log->open_quote == 0) {
    apilog_put_raw(log, '\n');
    log->column = 0;
  }
}

void apilog_put_text_char(ApiLogRecord* log, char c) {
  if (c == '\0') c = ' ';
  // The value stands between double quotes, so a"c goes out as a""c.
  if (c == '"') apilog_put_char(log, '"');
  if (c == '\n') apilog_put_char(log, '\r');
  apilog_put_char(log, c);
}

void apilog_put_hex(ApiLogRecord* log, std::uint8_t byte) {
  static const char digits[] = "0123456789ABCDEF";
  apilog_put_char(log, digits[byte >> 4]);
  apilog_put_char(log, digits[byte & 0xF]);
}

void apilog_put_string(ApiLogRecord* log, const char* text) {
  for (; *text != '\0'; ++text) apilog_put_char(log, *text);
}

void apilog_put_submitted(ApiLogRecord* log, const std::string& text) {
  for (char c : text) {
    if (c == '\n') apilog_put_char(log, '\r');
    apilog_put_char(log, c == '\0' ? ' ' : c);
  }
}

void apilog_write(ApiLogRecord* log, const char* text, std::int32_t length, bool end_line) {
  if (log == nullptr) return;
  std::size_t count = text == nullptr ? 0 : length < 0 ? std::strlen(text) : std::size_t(length);
  std::string logged;
  logged.reserve(count);
  // The filter is fed before the file is opened, so it stays in step with the program even when
  // this entry cannot be written.
  for (std::size_t i = 0; i < count; ++i) log->secrets.feed(text[i], &logged);
  if (!apilog_reopen(log)) return;
  apilog_put_submitted(log, logged);
  if (end_line) apilog_put_char(log, '\n');
  apilog_flush(log, true);
}

void apilog_end_program(ApiLogRecord* log) {
  if (log == nullptr) return;
  std::string held;
  // The filter is reset whether or not the file can be opened; with nothing held back the file is
  // not touched.
  log->secrets.finish(&held);
  if (held.empty() || !apilog_reopen(log)) return;
  apilog_put_submitted(log, held);
  apilog_flush(log, true);
}

void apilog_exec(ApiLogRecord* log) {
  if (log == nullptr || !apilog_reopen(log)) return;
  apilog_put_string(log, "/* CLExec */");
  // The line end puts "go" on a line of its own even if the submitted text stopped in mid-line.
  apilog_put_char(log, '\n');
  apilog_put_string(log, "go");
  apilog_put_char(log, '\n');
  apilog_flush(log, true);
}

void apilog_get_err(ApiLogRecord* log, std::int32_t code, std::int32_t second_code) {
  if (log == nullptr || !apilog_reopen(log)) return;
  char line[64];
  // Two 11-character numbers give at most 42 characters, which fits the 64.
  std::snprintf(line, sizeof line, "/* CLGetErr: (%d, %d) */", code, second_code);
  apilog_put_string(log, line);
  apilog_put_char(log, '\n');
  apilog_flush(log, true);
}

}  // namespace brenvox
