/*
 * Turns error codes and error records into readable text. error_message_text is the base: it looks
 * up one or two codes and leaves the "%s" places open. api_message_text masks those places, while
 * get_error_text fills them from the record, unless the record's detail block brings a complete
 * message. Results go out through copy_out, which cuts them to the caller's buffer.
 */
#include "engine/messages/message_text.h"

#include <cstdint>
#include <cstring>
#include <string>

#include "engine/base/files.h"
#include "engine/base/names.h"
#include "engine/envstore/env_store.h"

namespace brenvox {

namespace {
constexpr std::size_t kWorkBuffer = 256;

// The store's text for code, else the system's text for that number.
bool lookup_text(int code, std::string* text) {
  char buf[kWorkBuffer];
  if (env_get_text(static_cast<std::int16_t>(code), buf, sizeof buf) == 0 ||
      system_error_text(code, buf, sizeof buf) == 1) {
    *text = buf;
    return true;
  }
  return false;
}

bool is_upper(char c) { return c >= 'A' && c <= 'Z'; }
char to_lower(char c) { return is_upper(c) ? static_cast<char>(c - 'A' + 'a') : c; }

std::size_t copy_out(const std::string& text, char* buf, std::size_t size) {
  str_copy_bounded(size, buf, text.c_str());
  // The length is read back from buf, so it counts what was kept after a cut, not the length of
  // text.
  return std::strlen(buf);
}

// Replaces the first two "%s" places with a and b, in one pass.
std::string fill(const std::string& message, const char* a, const char* b) {
  std::string out;
  int filled = 0;
  for (std::size_t i = 0; i < message.size(); ++i) {
    // Inserted text is not scanned again, so a "%s" inside an argument stays as it is, and so does
    // a third place in the message.
    if (filled < 2 && message.compare(i, 2, "%s") == 0) {
      out += filled++ == 0 ? a : b;
      ++i;
    } else {
      out += message[i];
    }
  }
  return out;
}

bool is_privilege_violation(int code) { return code == -551 || code == -552 || code == -12099; }
bool is_transaction_ended(int code) { return code == -12687 || code == -12686; }
// An unexpected reply's second code is the reply's kind, not a message.
bool second_code_is_no_message(int code) { return code == -12579; }
}  // namespace

std::size_t error_message_text(int code, int code2, char* buf, std::size_t size) {
  if (size < 3) {
    if (size > 0) buf[0] = '\0';
    return 0;
  }
  std::string text;
  // A transaction ended by the dataserver, and a privilege violation with a
  // cause, are told by the second code alone.
  if (is_transaction_ended(code2) && lookup_text(code2, &text)) return copy_out(text, buf, size);
  if (is_privilege_violation(code) && code2 != 0 && lookup_text(code2, &text))
    return copy_out(text, buf, size);
  if (!lookup_text(code, &text)) text = kEnvFallbackText;
  std::string cause;
  // The terminator and five characters, " (" and three of the cause, must still fit: after the 13
  // characters of "Out of memory" a size of 19 is enough, 18 is not.
  if (code2 != 0 && !second_code_is_no_message(code) && text.size() + 1 + 5 <= size && lookup_text(code2, &cause) &&
      !cause.empty()) {
    // An upper-case second letter marks an acronym: "ISAM error" keeps its capital, while "Failed"
    // becomes "failed".
    if (!(cause.size() > 1 && is_upper(cause[1]))) cause[0] = to_lower(cause[0]);
    text += " (" + cause + ")";
  }
  return copy_out(text, buf, size);
}

std::size_t api_message_text(int code, int code2, char* buf, std::size_t size) {
  char message[kWorkBuffer];
  error_message_text(code, code2, message, sizeof message);
  std::string text;
  for (const char* p = message; *p; ++p) {
    if (p[0] == '%' && p[1] == 's') {
      text += "??";
      ++p;
    } else {
      text += *p;
    }
  }
  // A place cut in half by the work buffer leaves a lone "%" at the end.
  if (!text.empty() && text.back() == '%') text.pop_back();
  return copy_out(text, buf, size);
}

void get_error_text(const ErrorRecord& rec, char* buf, std::size_t size) {
  if (size == 0) return;
  buf[0] = '\0';
  // Code 0 has a text of its own, "OK", so a record without an error has to leave here to give an
  // empty string.
  if (rec.code == 0) return;
  const char* complete = error_detail_message(rec);
  if (*complete) {
    copy_out(complete, buf, size);
    return;
  }
  char work[kWorkBuffer];
  error_message_text(rec.code, rec.code2, work, sizeof work);
  std::string message = work;
  std::string filled = fill(message, error_text1(rec), error_text2(rec));
  if (filled.size() < size) {
    copy_out(filled, buf, size);
    return;
  }
  if (message.size() >= size) {
    message.resize(size - 1);
    if (message.back() == '%') message.pop_back();
  }
  // "?1" and "?2" are as long as "%s", so filling them in does not change the message's length.
  copy_out(fill(message, "?1", "?2"), buf, size);
}

void format_object_name(const char* database, const char* owner, const char* object, char* buf,
                        std::size_t size) {
  auto given = [](const char* s) { return s && *s; };
  std::string name;
  if (given(database)) name = database;
  if (given(owner)) name += (name.empty() ? "" : "!") + std::string(owner);
  // The object follows "." after an owner but "!" after a database alone: sales!dba.orders,
  // sales!orders.
  if (given(object)) name += (name.empty() ? "" : given(owner) ? "." : "!") + std::string(object);
  copy_out(name, buf, size);
}

}  // namespace brenvox
