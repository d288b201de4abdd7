// The API call log of a session: what its caller submits, written so that
// the file reads (and replays) as a DAL script. Text sent with CLSend goes in
// as sent, each CLSendItem value as a literal in its place, every CLExec as a
// comment and a "go" line, every CLGetErr as a comment with the codes. The
// file is opened for each write and closed after it, so it can be read while
// the session runs. Logging never makes an API call fail: a write that cannot
// reach the file is dropped. Passwords are never written (see
// secret_filter.h), and the file is never reached through a symbolic link.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "engine/apilog/secret_filter.h"
#include "engine/base/files.h"

namespace brenvox {

struct ValueRecord;

constexpr std::size_t kApiLogBufferSize = 256;
// Where the line breaker may start a new line (after a blank or a tab).
constexpr std::uint32_t kApiLogBreakColumn = 100;

struct ApiLogRecord {
  std::string path;          // the file written
  std::string located_path;  // the session log's path as the locator made it
  bool named = false;        // the caller named the file
  std::uint32_t session_number = 0;  // slot + 1, for the session log
  OsFile handle = kNoFile;   // open only during a write
  std::uint32_t fill = 0;
  std::uint32_t column = 0;  // characters since the last line end
  char open_quote = 0;       // the quote of a string being written
  char buffer[kApiLogBufferSize] = {};
  SecretFilter secrets;
  bool value_owed = false;   // a value sent in pieces is logged once complete
};

using ApiLog = std::unique_ptr<ApiLogRecord>;

// Turns the session's log on, on the named file or (name null) on the
// session's own log file "apilog.<session number>". Without a name a log
// already open on a named file stays as it is. 1 on success; 0 leaves the
// session without a log.
int apilog_open(ApiLog& log, std::uint32_t session_number, const char* name);
// Turns the log off.
void apilog_release(ApiLog& log);

// Submitted text (length < 0: up to the zero byte); end_line adds a line end.
void apilog_write(ApiLogRecord* log, const char* text, std::int32_t length, bool end_line);
// The program being submitted is complete: text the password filter held
// back is written, and the next program is read afresh.
void apilog_end_program(ApiLogRecord* log);
// A submitted value, as the literal that stands in its place.
void apilog_item(ApiLogRecord* log, const ValueRecord* value);

// The entries of CLExec (after a successful start) and CLGetErr.
void apilog_exec(ApiLogRecord* log);
void apilog_get_err(ApiLogRecord* log, std::int32_t code, std::int32_t second_code);

// The writer's steps, shared by the text and the value writers.
bool apilog_reopen(ApiLogRecord* log);
void apilog_put_raw(ApiLogRecord* log, char c);
void apilog_put_char(ApiLogRecord* log, char c);
void apilog_put_text_char(ApiLogRecord* log, char c);
void apilog_put_hex(ApiLogRecord* log, std::uint8_t byte);
void apilog_put_string(ApiLogRecord* log, const char* text);
// Submitted text, its line ends written as CR LF and zero bytes as blanks.
void apilog_put_submitted(ApiLogRecord* log, const std::string& text);
// Writes the buffer out and, with close, closes the file.
void apilog_flush(ApiLogRecord* log, bool close);

}  // namespace brenvox
