// A recording double of the engine's client API for tests of what the query
// control (and the forms above it) send: every call is logged, every text
// sent is kept, and programs are answered from a script by their exact
// text. It plays one session: texts sent since the last CLExec make up the
// program that CLExec starts; a scripted program may run for a while, fail,
// print items and leave a selection as the current cursor, which the
// control's own statements ("print $rows();", "print $cols();",
// "printall;") then read as the engine would.
#pragma once

#include <cstdint>
#include <deque>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "controls/querycontrol/client_api.h"

namespace brenvox::corvinde::testing {

// One output item: a DAL type number and the bytes CLGetItem copies.
struct ScriptedItem {
  std::uint16_t type = 12;
  std::string bytes;
  bool null = false;
  std::uint16_t scale = 0;

  static ScriptedItem text(std::string t) { return {12, std::move(t)}; }
  static ScriptedItem integer(std::int32_t n);
  static ScriptedItem null_item() { return {12, "", true}; }
};

struct ScriptedProgram {
  std::int16_t exec_answer = 0;   // what CLExec answers
  int running_states = 0;         // CLState answers -6 this many times first
  bool fails = false;             // then ends with an error instead
  std::vector<ScriptedItem> output;
  // A selection: its rows of items become the current cursor.
  std::optional<std::vector<std::vector<ScriptedItem>>> cursor;
  std::int32_t cursor_cols = 0;   // for a cursor without rows
};

class RecordingClientApi : public ClientApi {
 public:
  // Scripts the program of exactly this text.
  void on(const std::string& text, ScriptedProgram program) { programs_[text] = std::move(program); }
  // Scripts a selection answering rows of items of `cols` columns.
  void select(const std::string& text, std::vector<std::vector<ScriptedItem>> rows, std::int32_t cols);

  std::int16_t init_answer = 0;
  std::int16_t send_answer = 0;
  // What CLGetErr reads after a failure.
  EngineError failure{-12124, "\"API\"@client, line 1: Divide by zero"};

  // "CLInit host|user|password|connect", "CLSend text", "CLExec",
  // "CLState", "CLGetItem", "CLEnd", "CLGetErr".
  std::vector<std::string> calls;
  // The texts of CLSend, in order.
  std::vector<std::string> sent;
  // The texts of the programs CLExec started.
  std::vector<std::string> executed;

  std::int16_t init(std::int32_t& handle, const std::string& host, const std::string& user,
                    const std::string& password, const std::string& connect) override;
  std::int16_t end(std::int32_t handle) override;
  std::int16_t send(std::int32_t handle, std::string_view text) override;
  std::int16_t exec(std::int32_t handle) override;
  std::int16_t state(std::int32_t handle) override;
  std::int16_t get_item(std::int32_t handle, std::int16_t wait, std::uint16_t type, ItemInfo& info,
                        void* buffer) override;
  std::int16_t get_err(std::int32_t handle, EngineError& error) override;

 private:
  bool open(std::int32_t handle) const { return open_ && handle == handle_; }
  // The program's answer once it has run.
  std::int16_t ended();
  void start(const ScriptedProgram& program);

  std::map<std::string, ScriptedProgram> programs_;
  bool open_ = false;
  std::int32_t handle_ = 0;
  std::string submitting_;
  bool starting_next_ = true;
  int running_ = 0;
  bool fails_ = false;
  bool error_ = false;  // the session holds an error for CLGetErr
  EngineError invalid_handle_{-10001, "API@client: Invalid session handle"};
  bool last_error_is_handle_ = false;
  std::deque<ScriptedItem> output_;
  std::vector<std::vector<ScriptedItem>> cursor_;
  std::int32_t cursor_cols_ = 0;
};

}  // namespace brenvox::corvinde::testing
