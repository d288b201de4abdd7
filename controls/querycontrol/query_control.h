// The query control: one engine session for a program with windows. It
// connects with a user, a password, a host and a work area, sends DAL text,
// runs it and reads what the text selected into the shared result table,
// where Dati reads it; lookups (Tipo 9) are answered from the shared cache
// when the same text comes again. It shows the engine's errors itself in
// message boxes, the wait cursor while it blocks, and its property sheet as
// a login dialog when no user is set. Properties and methods keep the names
// the forms call them by (query_control_members.h dispatches them by name).
//
// Every call runs on the user-interface thread and blocks it while the
// engine works. The control never ends its session by itself: the program
// calls Disconnessione before it ends.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "controls/common/form_value.h"
#include "controls/querycontrol/client_api.h"
#include "controls/querycontrol/query_results.h"

namespace brenvox::forms {
class Application;
}

namespace brenvox::corvinde {

// Values of Stato besides the engine's answers.
namespace stato {
inline constexpr std::int16_t kOk = 0;
inline constexpr std::int16_t kRunning = 10;
inline constexpr std::int16_t kOutOfRange = 13;
inline constexpr std::int16_t kResultReady = 20;  // also: Previous at the first row
inline constexpr std::int16_t kAtLastRow = 30;
inline constexpr std::int16_t kNothingSent = -1;
}  // namespace stato

// Tipo: how Exec runs.
namespace tipo {
inline constexpr std::int16_t kInteractive = 0;  // asks before reading several rows
inline constexpr std::int16_t kBatch = 1;        // reads several rows without asking
inline constexpr std::int16_t kLookup = 9;       // through the lookup cache
}  // namespace tipo

class QueryControl {
 public:
  // Creating a control empties the lookup cache.
  QueryControl(forms::Application& app, ClientApi& api, QueryResults& results);

  // Properties: plain stored values.
  std::string User, Passwd, ConnStr, nomefile, errore, TestoDal, Host, CoLista, Database, Tabelle;
  std::int16_t Stato = 0;
  std::int32_t Colonne = 0;
  std::int32_t Righe = 0;
  std::int16_t Tipo = tipo::kInteractive;

  // Methods.
  std::int16_t Connessione();
  std::int16_t Disconnessione();
  std::int16_t Send();
  std::int16_t Exec();
  std::int32_t ExecR();
  void Execute();
  // Runs the text Send submitted to its end and reads nothing: the
  // program's own inserts, updates and deletes run at once this way and
  // are checked, where Execute would leave them pending with their error
  // discarded. 0 when the engine ran the text without error; any error is
  // shown. The result table is left as it was.
  std::int16_t ExecStatement();
  std::int16_t DispErr();
  // Shows the error that ended the last program after it had run, which
  // Exec leaves unshown for its caller; nothing when there is none.
  void ShowUnshownError();
  controls::FormValue Dati(std::int32_t row, std::int32_t col);
  void Next();
  void Previous();
  void CleanCache();
  void AboutBox();

  bool connected() const { return connected_; }
  std::int32_t session_handle() const { return handle_; }
  std::int16_t last_result() const { return last_; }

 private:
  // The text Send submits: nomefile's first 256 bytes, else TestoDal;
  // nullopt when the file cannot be read.
  std::optional<std::string> send_text() const;
  // CLSend of a text; failures go to the error display.
  std::int16_t submit(const std::string& text);
  // Sends and runs one of the control's own statements and reads the one
  // integer it prints; nullopt after a failure, shown once.
  std::optional<std::int32_t> read_count(const char* statement);
  // Sends and runs "printall;" and reads R x C values into the grid; true
  // when every value was read.
  bool read_values(std::vector<controls::FormValue>* cached);
  // One output value; failures go to the error display.
  controls::FormValue get_item();
  // Starts the text Send submitted; false after a failure, which is shown.
  bool start_program();
  std::int16_t wait_for_program();
  void replay(const std::vector<controls::FormValue>& values);
  void forget_lookups_if_data_changed();
  void message(const std::string& text);

  forms::Application& app_;
  ClientApi& api_;
  QueryResults& results_;
  std::int32_t handle_ = 0;
  bool connected_ = false;
  std::int16_t last_ = 0;
  // The cached values of the text the last Send found in the cache.
  const std::vector<controls::FormValue>* cache_hit_ = nullptr;
  // The lookup text the last Send submitted, to cache what Exec reads.
  std::optional<std::string> lookup_text_;
  // A text sent since the last execution may change data.
  bool data_may_change_ = false;
  // The statement that read the last value failed for want of items.
  bool output_ended_ = false;
  // The last program ended with an error after running, not shown yet.
  bool error_unshown_ = false;
  // Where each value is read into.
  std::vector<std::uint8_t> item_buffer_;
};

}  // namespace brenvox::corvinde
