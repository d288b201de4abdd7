// The query control's session, executions and reading (see query_control.h).
#include "controls/querycontrol/query_control.h"

#include <brenvox/cl.h>

#include <algorithm>
#include <chrono>
#include <fstream>
#include <iterator>

#include "controls/querycontrol/control_dialogs.h"
#include "controls/querycontrol/item_value.h"
#include "platform/forms/application.h"

namespace brenvox::corvinde {

using controls::FormValue;

namespace {

constexpr std::size_t kSendFileBytes = 256;
// Room for the longest value that is not a long value; the engine writes a
// text's terminator after it.
constexpr std::uint16_t kItemRoom = 32767;
// Engine time one item read may take (hundredths of a second).
constexpr std::int16_t kItemBudget = 50;
// How long a value that has not come yet is waited for before the read
// counts as failed: the dataserver is slow, not the caller's program.
constexpr auto kItemPatience = std::chrono::seconds(60);
// The engine prints every value as text unless its session is told
// otherwise: numbers, dates and times are asked for as themselves, so that
// a DECIMAL 12.00 reaches a form as a number and not as the engine's text
// "12.0", which the Italian reading makes 120. CHAR and VARCHAR stay text,
// a NULL one the text "$NULL".
constexpr char kValuesAsThemselves[] = "printctl 1=1, 2=2, 3=3, 4=4, 5=5, 6=6, 7=7, 8=8, 10=10, 11=11;";
// The engine's failures a clerk meets, said in the clerk's words: a wrong
// user or password, "There is no database open", which a refused login
// leads to, and a record saved under a key that another one has.
struct ClerkMessage {
  std::int32_t code;
  const char* text;
};
constexpr ClerkMessage kClerkMessages[] = {
    {-10640, "Dati autenticazione errati"},
    {-10211, "Dati autenticazione errati"},
    {-803, "Record gi\xE0 presente in archivio: la chiave \xE8 duplicata"},
};

// Keeps Tipo at a value for the duration of a call.
class TipoFor {
 public:
  TipoFor(std::int16_t& tipo, std::int16_t value) : tipo_(tipo), saved_(tipo) { tipo_ = value; }
  ~TipoFor() { tipo_ = saved_; }
  TipoFor(const TipoFor&) = delete;
  TipoFor& operator=(const TipoFor&) = delete;

 private:
  std::int16_t& tipo_;
  std::int16_t saved_;
};

class WaitCursor {
 public:
  explicit WaitCursor(forms::Application& app) : app_(app) { app_.set_wait_cursor(true); }
  ~WaitCursor() { app_.set_wait_cursor(false); }
  WaitCursor(const WaitCursor&) = delete;
  WaitCursor& operator=(const WaitCursor&) = delete;

 private:
  forms::Application& app_;
};

}  // namespace

QueryControl::QueryControl(forms::Application& app, ClientApi& api, QueryResults& results)
    : app_(app), api_(api), results_(results), item_buffer_(std::size_t{kItemRoom} + 1) {
  results_.cache.clear();
}

void QueryControl::message(const std::string& text) {
  MessageBoxRequest box;
  box.text = text;
  box.title = app_.title();
  app_.services().boxes->show(box);
}

std::int16_t QueryControl::Connessione() {
  last_ = -1;
  if (connected_) return -1;
  if (User.empty()) show_property_sheet(app_, *this);
  last_ = api_.init(handle_, Host, User, Passwd, ConnStr);
  Stato = last_;
  if (last_ != 0) {
    DispErr();
    return last_;
  }
  connected_ = true;
  nomefile.clear();
  // Runs to its end before the next program starts.
  if (submit(kValuesAsThemselves) == 0) {
    last_ = api_.exec(handle_);
    if (last_ != 0) DispErr();
  }
  if (!Database.empty()) {
    TestoDal = "Open database " + Database + ";";
    // Another work area: nothing cached belongs to it.
    results_.cache.clear();
    if (Send() == 0) {
      last_ = api_.exec(handle_);
      if (last_ != 0) DispErr();
    }
    data_may_change_ = false;
    TestoDal.clear();
  }
  return last_;
}

std::int16_t QueryControl::Disconnessione() {
  last_ = api_.end(handle_);
  Stato = last_;
  if (last_ != 0) {
    DispErr();
    return last_;
  }
  connected_ = false;
  return 0;
}

void QueryControl::ShowUnshownError() {
  if (error_unshown_) DispErr();
}

std::int16_t QueryControl::DispErr() {
  error_unshown_ = false;
  EngineError error;
  const std::int16_t answer = api_.get_err(handle_, error);
  if (answer == 0) {
    const auto known = std::find_if(std::begin(kClerkMessages), std::end(kClerkMessages),
                                    [&error](const ClerkMessage& m) { return m.code == error.code; });
    message(known != std::end(kClerkMessages) ? known->text : std::to_string(last_) + error.message);
  }
  return answer;
}

std::optional<std::string> QueryControl::send_text() const {
  if (nomefile.empty()) return TestoDal;
  std::ifstream file(nomefile, std::ios::binary);
  if (!file) return std::nullopt;
  std::string text;
  // Read as a text file: a CR LF pair is one LF.
  for (std::istreambuf_iterator<char> at(file), end; at != end && text.size() < kSendFileBytes; ++at) {
    if (*at == '\n' && !text.empty() && text.back() == '\r') text.pop_back();
    text += *at;
  }
  if (text.size() == kSendFileBytes && text.back() == '\r' && file.peek() == '\n') text.back() = '\n';
  return text;
}

std::int16_t QueryControl::submit(const std::string& text) {
  last_ = api_.send(handle_, text);
  if (last_ != 0) DispErr();
  Stato = last_;
  return last_;
}

std::int16_t QueryControl::Send() {
  if (!connected_) {
    if (const std::int16_t r = Connessione(); r != 0) return r;
  }
  cache_hit_ = nullptr;
  lookup_text_.reset();
  if (Tipo == tipo::kLookup) {
    if ((cache_hit_ = results_.cache.find(TestoDal))) return last_;
    lookup_text_ = TestoDal;
  }
  const std::optional<std::string> text = send_text();
  if (!text || text->empty()) {
    message("Nulla da inviare");
    last_ = Stato = stato::kNothingSent;
    return last_;
  }
  if (!is_selection(*text)) data_may_change_ = true;
  return submit(*text);
}

void QueryControl::forget_lookups_if_data_changed() {
  if (data_may_change_) results_.cache.clear();
  data_may_change_ = false;
}

void QueryControl::Execute() {
  forget_lookups_if_data_changed();
  last_ = api_.exec(handle_);
  if (last_ != 0) DispErr();
}

bool QueryControl::start_program() {
  error_unshown_ = false;
  forget_lookups_if_data_changed();
  Stato = stato::kRunning;
  last_ = api_.exec(handle_);
  if (last_ == 0) return true;
  DispErr();
  return false;
}

std::int16_t QueryControl::ExecStatement() {
  if (!connected_) {
    if (const std::int16_t r = Connessione(); r != 0) return r;
  }
  WaitCursor wait(app_);
  if (!start_program()) return last_;
  std::int16_t answer = api_.state(handle_);
  while (answer == CL_RUNNING || answer == 0 || answer == 1) {
    // Output the statement printed is nobody's to read.
    if (answer != CL_RUNNING) {
      ItemInfo skipped;
      api_.get_item(handle_, 0, CL_TYPE_SKIP, skipped, nullptr);
    }
    answer = api_.state(handle_);
  }
  if (answer == CL_ENDED) {
    Stato = last_ = stato::kOk;
    return 0;
  }
  Stato = last_ = answer;
  DispErr();
  return last_;
}

void QueryControl::replay(const std::vector<FormValue>& values) {
  ResultGrid& grid = results_.grid;
  const auto n = static_cast<std::int32_t>(values.size());
  grid.resize(1, n);
  for (const FormValue& value : values) grid.append(value);
  grid.reset_current_row();
  Colonne = n;
  Stato = stato::kResultReady;
  Righe = 1;
}

std::int16_t QueryControl::wait_for_program() {
  const std::int16_t first = api_.state(handle_);
  Stato = last_ = first;
  std::int16_t answer = first;
  for (;;) {
    if (answer == CL_ENDED) return CL_ENDED;
    if (answer == 0 || answer == 1) {
      // Output the caller's own text printed: the control reads only what
      // its own statements print, and an item left waiting would keep
      // every later call answering that it waits.
      ItemInfo skipped;
      api_.get_item(handle_, 0, CL_TYPE_SKIP, skipped, nullptr);
    } else if (answer != CL_RUNNING) {
      break;
    }
    answer = api_.state(handle_);
    Stato = answer;
  }
  if (answer == first || answer != CL_ERROR) {
    DispErr();
    return answer;
  }
  // Ended with an error after running: no message, the engine keeps the
  // error for DispErr; the answer is never read as a success.
  Stato = CL_ERROR;
  error_unshown_ = true;
  if (last_ == 0 || last_ == 1) last_ = CL_ERROR;
  return CL_ERROR;
}

std::int16_t QueryControl::Exec() {
  if (!connected_) {
    if (const std::int16_t r = Connessione(); r != 0) return r;
  }
  if (Tipo == tipo::kLookup && cache_hit_) {
    replay(*cache_hit_);
    return last_;
  }
  if (Tipo != tipo::kLookup) lookup_text_.reset();
  WaitCursor wait(app_);
  if (!start_program()) return last_;
  ResultGrid& grid = results_.grid;
  grid.clear();
  Colonne = 0;
  if (wait_for_program() != CL_ENDED) return last_;

  nomefile.clear();
  output_ended_ = false;
  const std::optional<std::int32_t> rows = read_count("print $rows();");
  if (rows && Tipo == tipo::kInteractive && *rows > 1) {
    MessageBoxRequest question;
    question.text = "Selezionati " + std::to_string(*rows) + " records. Continuo ?";
    question.title = app_.title();
    question.buttons = MsgButtons::yes_no;
    if (app_.services().boxes->show(question) == MsgAnswer::no) {
      grid.set_rows_only(*rows);
      Righe = -1;
      return 0;
    }
  }
  std::vector<FormValue> values;
  std::optional<std::int32_t> cols;
  if (rows) cols = read_count("print $cols();");
  bool complete = false;
  if (cols) {
    Colonne = *cols;
    grid.resize(*rows, *cols);
    complete = read_values(lookup_text_ ? &values : nullptr);
  } else {
    grid.set_rows_only(rows.value_or(0));
  }
  // Only a lookup read whole is answered from the cache later.
  if (lookup_text_ && complete) results_.cache.store(*lookup_text_, std::move(values));
  lookup_text_.reset();
  Stato = stato::kResultReady;
  grid.reset_current_row();
  Righe = grid.rows();
  return last_;
}

std::optional<std::int32_t> QueryControl::read_count(const char* statement) {
  TestoDal = statement;
  {
    TipoFor plain(Tipo, tipo::kInteractive);
    if (submit(TestoDal) != 0) return std::nullopt;
  }
  last_ = api_.exec(handle_);
  if (last_ != 0) {
    DispErr();
    return std::nullopt;
  }
  const FormValue count = get_item();
  if (last_ != 0) {
    // A NULL count: GetItem showed nothing of its own.
    if (last_ == 1) DispErr();
    return std::nullopt;
  }
  const std::optional<double> number = controls::to_number(count);
  const std::optional<std::int32_t> rounded = number ? controls::round_to_long(*number) : std::nullopt;
  if (!rounded || *rounded < 0) {
    last_ = CL_ERROR;
    DispErr();
    return std::nullopt;
  }
  return rounded;
}

bool QueryControl::read_values(std::vector<FormValue>* cached) {
  TestoDal = "printall;";
  {
    TipoFor plain(Tipo, tipo::kInteractive);
    if (submit(TestoDal) != 0) return false;
  }
  last_ = api_.exec(handle_);
  if (last_ != 0) {
    DispErr();
    return false;
  }
  ResultGrid& grid = results_.grid;
  bool all_read = true;
  const std::int64_t cells = std::int64_t{grid.rows()} * grid.cols();
  for (std::int64_t cell = 0; cell < cells; ++cell) {
    FormValue value = get_item();
    // With the output at its end every further read would fail the same
    // way: the cells left stay empty.
    if (output_ended_) return false;
    all_read = all_read && (last_ == 0 || last_ == 1);
    if (cached) cached->push_back(value);
    grid.append(std::move(value));
  }
  return all_read;
}

FormValue QueryControl::get_item() {
  ItemInfo info;
  info.length = kItemRoom;
  std::int16_t answer = api_.get_item(handle_, kItemBudget, CL_TYPE_ANY, info, item_buffer_.data());
  if (answer == CL_NO_ITEM) {
    // The dataserver has not delivered the next rows yet: the same value
    // is read again for a while.
    const auto give_up = std::chrono::steady_clock::now() + kItemPatience;
    while (answer == CL_NO_ITEM && std::chrono::steady_clock::now() < give_up) {
      info.length = kItemRoom;
      answer = api_.get_item(handle_, kItemBudget, CL_TYPE_ANY, info, item_buffer_.data());
    }
  }
  last_ = answer;
  if (answer == 1) return {};  // a NULL, taken
  if (answer != 0) {
    output_ended_ = answer == CL_ENDED || answer == CL_ERROR;
    DispErr();
    return {};
  }
  if (info.flags & CL_ITEM_MORE) {
    // The rest of a long value is taken unread, so that the values after
    // it stay in their cells.
    ItemInfo rest;
    last_ = api_.get_item(handle_, kItemBudget, CL_TYPE_SKIP, rest, nullptr);
    if (last_ != 0) DispErr();
  }
  if (!item_type_is_read(info.type)) return {};
  return item_value(info.type, std::span<const std::uint8_t>(item_buffer_.data(), info.length), info.scale);
}

FormValue QueryControl::Dati(std::int32_t row, std::int32_t col) {
  std::optional<FormValue> value = results_.grid.at(row, col);
  Stato = value ? stato::kOk : stato::kOutOfRange;
  return value ? std::move(*value) : FormValue{};
}

void QueryControl::Next() { Stato = results_.grid.next() ? stato::kOk : stato::kAtLastRow; }

void QueryControl::Previous() { Stato = results_.grid.previous() ? stato::kOk : stato::kResultReady; }

std::int32_t QueryControl::ExecR() {
  last_ = Exec();
  if (last_ != 0 && last_ != 1) Righe = -1;
  return Righe;
}

void QueryControl::CleanCache() { results_.cache.clear(); }

void QueryControl::AboutBox() { show_about_box(app_); }

}  // namespace brenvox::corvinde
