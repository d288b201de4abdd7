// The recording double of the client API (see recording_client_api.h).
#include "controls/querycontrol/testing/recording_client_api.h"

#include <brenvox/cl.h>

#include <cstring>

namespace brenvox::corvinde::testing {

// Plays an engine session from scripts: accepted texts pile up until exec joins them into one
// program, looks it up and loads its output queue, which state peeks at and get_item consumes.
// Failures set a session error that blocks exec until a send or init succeeds, and get_err reports
// it. The cursor outlives the program that set it, so later print statements can read it.
ScriptedItem ScriptedItem::integer(std::int32_t n) {
  std::string bytes(4, '\0');
  std::memcpy(bytes.data(), &n, 4);
  return {3, bytes};
}

void RecordingClientApi::select(const std::string& text, std::vector<std::vector<ScriptedItem>> rows,
                                std::int32_t cols) {
  ScriptedProgram program;
  program.cursor = std::move(rows);
  program.cursor_cols = cols;
  on(text, std::move(program));
}

std::int16_t RecordingClientApi::init(std::int32_t& handle, const std::string& host, const std::string& user,
                                      const std::string& password, const std::string& connect) {
  calls.push_back("CLInit " + host + "|" + user + "|" + password + "|" + connect);
  handle &= 0xFFFF;
  last_error_is_handle_ = false;
  if (init_answer != 0) {
    error_ = true;
    return init_answer;
  }
  // The low 16 bits stay the caller's and bit 16 marks an open session: 5 becomes 65541. After a
  // failed init the bit is missing, so the handle matches no session.
  handle |= 1 << 16;
  handle_ = handle;
  open_ = true;
  error_ = false;
  return 0;
}

std::int16_t RecordingClientApi::end(std::int32_t handle) {
  calls.push_back("CLEnd");
  if (!open(handle)) {
    last_error_is_handle_ = true;
    return CL_ERROR;
  }
  open_ = false;
  output_.clear();
  return 0;
}

std::int16_t RecordingClientApi::send(std::int32_t handle, std::string_view text) {
  calls.push_back("CLSend " + std::string(text));
  if (!open(handle)) {
    last_error_is_handle_ = true;
    return CL_ERROR;
  }
  if (send_answer != 0) {
    error_ = true;
    return send_answer;
  }
  sent.emplace_back(text);
  error_ = false;
  last_error_is_handle_ = false;
  // The old program is dropped only when the next text is accepted, so a refused send leaves it
  // alone. Sends of "a" and "b" before one exec run as "ab".
  if (starting_next_) submitting_.clear();
  starting_next_ = false;
  submitting_ += text;
  return 0;
}

void RecordingClientApi::start(const ScriptedProgram& program) {
  running_ = program.running_states;
  fails_ = program.fails;
  output_.assign(program.output.begin(), program.output.end());
  // A program without a cursor leaves the current one in place; otherwise "print $rows();" would
  // wipe what "printall;" reads next.
  if (program.cursor) {
    cursor_ = *program.cursor;
    cursor_cols_ = program.cursor_cols;
  }
}

std::int16_t RecordingClientApi::exec(std::int32_t handle) {
  calls.push_back("CLExec");
  if (!open(handle)) {
    last_error_is_handle_ = true;
    return CL_ERROR;
  }
  if (error_) return CL_ERROR;
  // An exec with no send since the last one runs an empty text, not the previous program again.
  const std::string text = starting_next_ ? std::string() : submitting_;
  starting_next_ = true;
  executed.push_back(text);
  if (text == "print $rows();") {
    start({0, 0, false, {ScriptedItem::text(std::to_string(cursor_.size()))}, std::nullopt, 0});
  } else if (text == "print $cols();") {
    start({0, 0, false, {ScriptedItem::text(std::to_string(cursor_cols_))}, std::nullopt, 0});
  } else if (text == "printall;") {
    ScriptedProgram all;
    // Rows are flattened in order, so two rows of three items come out as six items, the first
    // row's first.
    for (const auto& row : cursor_) all.output.insert(all.output.end(), row.begin(), row.end());
    start(all);
  } else if (auto at = programs_.find(text); at != programs_.end()) {
    if (at->second.exec_answer != 0) {
      error_ = true;
      return at->second.exec_answer;
    }
    start(at->second);
  } else {
    // A text without a script succeeds and prints nothing.
    start({});
  }
  return 0;
}

std::int16_t RecordingClientApi::ended() {
  if (fails_) {
    error_ = true;
    return CL_ERROR;
  }
  return CL_ENDED;
}

std::int16_t RecordingClientApi::state(std::int32_t handle) {
  calls.push_back("CLState");
  if (!open(handle)) return CL_ERROR;
  if (running_ > 0) {
    --running_;
    return CL_RUNNING;
  }
  // Only looks at the first item, telling null (1) from a value (0); get_item still has to take
  // it.
  if (!output_.empty()) return output_.front().null ? 1 : 0;
  return ended();
}

std::int16_t RecordingClientApi::get_item(std::int32_t handle, std::int16_t, std::uint16_t type, ItemInfo& info,
                                          void* buffer) {
  calls.push_back("CLGetItem");
  if (!open(handle)) return CL_ERROR;
  // Reading counts as waiting for the program, so any running states left are skipped whatever the
  // wait argument says.
  running_ = 0;
  if (output_.empty()) return ended();
  const ScriptedItem item = output_.front();
  info.type = item.type;
  info.scale = item.scale;
  info.flags = item.null ? CL_ITEM_NULL : 0;
  if (type == CL_TYPE_SKIP) {
    output_.pop_front();
  } else if (buffer && type != CL_TYPE_DESCRIBE) {
    // On a type mismatch the item stays queued and info already holds its real type, so the caller
    // can ask again.
    if (type != CL_TYPE_ANY && type != item.type) return CL_OTHER_TYPE;
    // On entry info.length is the room for data, and the buffer needs one byte more for the
    // terminator. With length 4, "abcdef" yields "abcd" plus a zero at index 4; the rest is lost
    // with the item.
    const std::size_t n = std::min<std::size_t>(info.length, item.bytes.size());
    std::memcpy(buffer, item.bytes.data(), n);
    static_cast<char*>(buffer)[n] = '\0';
    output_.pop_front();
    info.length = static_cast<std::uint16_t>(n);
    return item.null ? 1 : 0;
  }
  // Reached after a skip, which consumed the item, or a describe or null buffer, which did not;
  // the length is then the item's full size.
  info.length = static_cast<std::uint16_t>(item.bytes.size());
  return item.null ? 1 : 0;
}

std::int16_t RecordingClientApi::get_err(std::int32_t handle, EngineError& error) {
  calls.push_back("CLGetErr");
  // A call refused for its handle takes precedence over a session error. Reading clears neither,
  // so repeated calls give the same answer.
  if (last_error_is_handle_) {
    error = invalid_handle_;
  } else if (error_) {
    error = failure;
  } else if (!open(handle)) {
    error = invalid_handle_;
  } else {
    error = {0, "OK"};
  }
  return 0;
}

}  // namespace brenvox::corvinde::testing
