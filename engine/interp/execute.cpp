#include "engine/interp/execute.h"

#include <string>

#include "engine/base/error_codes.h"
#include "engine/compiler/keywords.h"
#include "engine/interp/dbms_statements.h"
#include "engine/interp/frames.h"
#include "engine/interp/operands.h"
#include "engine/interp/raise.h"
#include "engine/interp/statement_text.h"
#include "engine/localfiles/file_errors.h"
#include "engine/localfiles/script_file.h"
#include "engine/net/dbms_connections.h"
#include "engine/session/session.h"
#include "engine/values/value_lifetime.h"

namespace brenvox {

namespace {

constexpr std::uint8_t kImmediate = tok::kExclusive;  // the keywords share their kind

// Compiles the text appended to the frame now on top. A compile error goes
// through the error path and the frame is popped: 1 or 0.
int compile_top_frame() {
  SessionRecord* s = current_session();
  if (compile_frame(s, s->frames) == 0) return 1;
  finish_error(true);
  pop_program_frame();
  return 0;
}

// Pushes a frame holding text and compiles it: 1 or 0 after a raised error.
int run_text_in_frame(const char* frame_name, const char* text, std::size_t length) {
  if (program_frame_count(current_session()) > kMaxNestedPrograms) {
    raise_error(err::kCallStackOverflow);
    return 0;
  }
  if (!push_program_frame(frame_name)) {
    raise_error(err::kOutOfMemory);
    return 0;
  }
  SessionRecord* s = current_session();
  const ErrorCode appended = submit_append_text(s, s->frames, text, static_cast<std::int64_t>(length));
  if (appended != 0) {
    raise_error(appended);
    pop_program_frame();
    return 0;
  }
  return compile_top_frame();
}

// A missing operand (a call that gave no result) counts as NULL.
ValueRecord* operand_text(ValueRecord* value) {
  if (value == nullptr) {
    raise_error(err::kIllegalNullOrEmpty);
    return nullptr;
  }
  return expect_string_value(value);
}

int execute_file() {
  skip_token();  // FILE
  ValueRecord* name = fetch_operand_value(0);
  ValueRecord* folder = nullptr;
  std::uint8_t k = current_token_kind();
  if (k == tok::kIn || k == tok::kLocation) {
    if (k == tok::kIn) skip_token();
    skip_token();  // LOCATION
    folder = fetch_operand_value(0);
    if (folder == nullptr) {
      value_release(name);
      raise_error(err::kIllegalNullOrEmpty);
      return 0;
    }
  }
  return compile_script_file(name, folder);
}

// The connection that IN names: with no connection of that name the
// statement cannot run.
bool named_connection(DbmsConnection** out) {
  skip_token();  // IN
  *out = resolve_statement_connection();
  return *out != nullptr;
}

int execute_text() {
  SessionRecord* s = current_session();
  DbmsConnection* connection = nullptr;
  std::uint8_t k = current_token_kind();
  if (k == tok::kFrom) {
    skip_token();
  } else if (k == kImmediate) {
    skip_token();
    connection = connection_find(s, nullptr);
    if (connection == nullptr) {
      raise_error(err::kNoConnection);
      return 0;
    }
  } else if (k == tok::kIn) {
    if (!named_connection(&connection)) return 0;
  } else {
    connection = connection_find(s, nullptr);
  }
  ValueRecord* value = fetch_operand_value(0);
  if (current_token_kind() == tok::kIn && !named_connection(&connection)) {
    value_release(value);
    return 0;
  }
  if (connection != nullptr && !connection->has_dictionary) {
    // A dataserver that keeps no dictionary does not run DAL: the text is
    // a statement of its own.
    value_release(value);
    statement_to_server(connection);
    return 0;
  }
  ValueRecord* text = operand_text(value);
  if (text == nullptr) return 0;
  std::size_t length = counted_length(text->data());
  const char* bytes = string_value_text(text);
  while (length > 0 && bytes[length - 1] == 0) --length;  // trailing blanks
  const int pushed = run_text_in_frame("string", bytes, length);
  value_release(text);
  return pushed;
}

}  // namespace

int compile_script_file(ValueRecord* name, ValueRecord* folder) {
  if (name == nullptr) {
    value_release(folder);
    return 0;
  }
  ValueRecord* file = expect_string_value(name);
  if (file == nullptr) {
    value_release(folder);
    return 0;
  }
  std::string location;
  if (folder != nullptr && !execute_location(folder, &location)) {
    value_release(file);
    return 0;
  }
  // The name is used whole: a cut name could run another file.
  const std::string file_name = string_value_text(file);
  value_release(file);
  std::string text;
  if (!read_script_file(file_name.c_str(), location.empty() ? nullptr : location.c_str(), &text)) return 0;
  return run_text_in_frame(file_name.c_str(), text.data(), text.size());
}

int exec_execute() {
  skip_token();  // EXECUTE
  if (current_token_kind() == tok::kFile) return execute_file();
  return execute_text();
}

}  // namespace brenvox
