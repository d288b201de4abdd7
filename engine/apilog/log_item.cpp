// A value submitted with CLSendItem, written as the DAL literal that the
// lexer would have read in its place.
#include <cstdio>
#include <cstring>
#include <memory>
#include <new>
#include <string>

#include "engine/apilog/api_log.h"
#include "engine/values/calc_state.h"
#include "engine/values/conversion.h"
#include "engine/values/value.h"

namespace brenvox {

namespace {

void put_comment(ApiLogRecord* log, const char* format, long number) {
  char text[64];
  std::snprintf(text, sizeof text, format, number);
  apilog_put_string(log, text);
}

// A text value may become a program through EXECUTE: a password in it is
// hidden as it would be in submitted text.
void put_quoted(ApiLogRecord* log, const std::uint8_t* chars, std::uint32_t count) {
  const std::string shown = hide_secrets(std::string(reinterpret_cast<const char*>(chars), count));
  apilog_put_char(log, '"');
  for (char c : shown) apilog_put_text_char(log, c);
  apilog_put_char(log, '"');
}

// The count of a VARCHAR or VARBIN, never beyond its storage.
std::uint32_t counted(const ValueRecord* value) {
  std::uint32_t room = value->length() >= 2 ? value->length() - 2 : 0;
  std::uint32_t count = counted_length(value->data());
  return count < room ? count : room;
}

void put_binary(ApiLogRecord* log, const std::uint8_t* bytes, std::uint32_t count) {
  apilog_put_char(log, '0');
  apilog_put_char(log, 'x');
  for (std::uint32_t i = 0; i < count; ++i) apilog_put_hex(log, bytes[i]);
}

// Any other value goes in by its text form; problems become comments.
void put_as_text(ApiLogRecord* log, const ValueRecord* value) {
  clear_last_conversion_code();
  TypeWord target =
      conversion_target_type(type_word_of(SC_VARCHAR, 0), value->type, false, value->data());
  if (last_conversion_code() < 0) {
    put_comment(log, "/* TO TYPE ERROR: %d. */", last_conversion_code());
    return;
  }
  std::uint32_t size = type_length(target);
  std::unique_ptr<std::uint8_t[]> text(new (std::nothrow) std::uint8_t[size + 1]());
  if (!text) {
    put_comment(log, "/* OUT OF MEMORY (%ld). */", static_cast<long>(size));
    return;
  }
  std::uint8_t null = 0;
  ErrorCode code = convert_by_matrix(target, &null, text.get(), value->type, 0, value->data());
  if (code < 0) {
    put_comment(log, "/* CONVERT ERROR: %d. */", code);
    return;
  }
  std::uint32_t count = size >= 2 ? counted_length(text.get()) : 0;
  if (count > size - 2) count = size - 2;
  const std::uint8_t* chars = text.get() + 2;
  while (count > 0 && chars[count - 1] == 0) --count;  // blanks the conversion trimmed
  unsigned storage = value->storage();
  bool quoted = storage == SC_TIME || storage == SC_DATE || storage == SC_TIMESTAMP;
  if (quoted) apilog_put_char(log, '"');
  for (std::uint32_t i = 0; i < count; ++i) apilog_put_text_char(log, static_cast<char>(chars[i]));
  if (quoted) apilog_put_char(log, '"');
}

}  // namespace

void apilog_item(ApiLogRecord* log, const ValueRecord* value) {
  if (log == nullptr || value == nullptr) return;
  std::string held;
  const SecretFilter::ItemShown shown = log->secrets.item(&held);
  if (!apilog_reopen(log)) return;
  apilog_put_submitted(log, held);
  unsigned storage = value->storage();
  const std::uint8_t* data = value->data();
  if (shown == SecretFilter::ItemShown::dropped) {
    // The password operand's placeholder stands for this value too.
  } else if (storage == SC_NONE || (storage >= 17 && storage <= 30)) {
    put_comment(log, "/* ITEM TYPE: %ld?! */", storage);
  } else if (value->is_null()) {
    put_comment(log, "$NULL /* TYPE: %ld. */", storage);
  } else if (shown == SecretFilter::ItemShown::hidden) {
    apilog_put_string(log, kHiddenSecret);
  } else if (storage == SC_CHAR) {
    put_quoted(log, data, value->length());
  } else if (storage == SC_CSTRING) {
    // A text like the others: unquoted it would read back as names.
    put_quoted(log, data, static_cast<std::uint32_t>(::strnlen(reinterpret_cast<const char*>(data),
                                                                value->length())));
  } else if (storage == SC_VARCHAR) {
    put_quoted(log, data + 2, counted(value));
  } else if (storage == SC_BINARY) {
    put_binary(log, data, value->length());
  } else if (storage == SC_VARBINARY) {
    put_binary(log, data + 2, counted(value));
  } else {
    put_as_text(log, value);
  }
  apilog_flush(log, true);
}

}  // namespace brenvox
