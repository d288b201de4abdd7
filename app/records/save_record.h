// Saving a data form's master record. SaveRecord asks, builds one DAL insert
// (new record) or update (loaded record) from the condition texts the
// master fields hold for searching, warns about empty mandatory fields, runs
// the statement at once and reloads the record; RefreshRecord reloads the
// record whose key values stand in the form. The pieces that turn condition
// texts into assignments serve the detail-row save too.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "controls/inputfield/input_field.h"

namespace tavrel::records {

class DataForm;

// A condition text with its "like" and "LIKE" operators (the first of each)
// written as " =  ", the four letters overwritten. Only an operator is
// rewritten: a word outside the text's quoted literals, never a value that
// holds it.
std::string like_as_equals(std::string condition);

// A field's condition text as a save writes it: without its table prefix
// (everything up to the first ".") and with like_as_equals applied.
std::string saved_condition(std::string_view ricerca);

// The lists of one insert or update, fed with saved conditions
// ("COLUMN = value"): an insert takes the columns and values of the filled
// fields and leaves blank ones out; an update assigns every field, a blank
// one as null.
class AssignmentLists {
 public:
  explicit AssignmentLists(bool insert) : insert_(insert) {}
  // A condition without "=" cannot be written as an assignment and is left out.
  void add(std::string_view condition, bool blank);
  // Seeds an insert with a column and value that no field holds (a detail
  // row's link to its master).
  void add_column(std::string_view column, std::string_view value);

  bool insert() const { return insert_; }
  // Nothing was added.
  bool empty() const { return insert_ ? columns_.empty() : assignments_.empty(); }
  // How many added values were filled in (not blank).
  int filled() const { return filled_; }
  // The lists joined by "," (the trailing "," cut).
  std::string columns() const { return cut_last(columns_); }
  std::string values() const { return cut_last(values_); }
  std::string assignments() const { return cut_last(assignments_); }

 private:
  static std::string cut_last(const std::string& list) { return list.empty() ? list : list.substr(0, list.size() - 1); }

  bool insert_;
  int filled_ = 0;
  std::string columns_, values_, assignments_;
};

// What one save is built from: the module state's view of the form.
struct SaveContext {
  std::int16_t record_mode = 1;
  std::array<std::int16_t, 4> key_fields{};
  std::array<std::int16_t, 3> validity_fields{};
  bool validity_only = false;
  bool leave_out_locked = false;  // an update leaves out the fields locked for the operator
  std::string user;   // the session's user
  std::string today;  // DDMMYYYY
};

struct SaveStatement {
  std::string key_condition;
  std::string text;            // empty when there is nothing to save; else ends with ";"
  std::string missing_titles;  // each empty mandatory field's title after a blank
};

// The key condition, the statement and the missing mandatory titles of a
// save of these master fields.
SaveStatement build_save_statement(const std::vector<brenvox::fendrix::InputField*>& fields, const SaveContext& context);

enum class SaveOutcome {
  declined,        // Cancel on the question or on the mandatory warning
  nothing_to_save, // no field contributed, or a loaded record without key values
  failed,          // the engine refused a statement; its error was shown
  saved,
};

// Saves the form's master record. validity_only writes only the valid-from
// and valid-to fields; quiet asks nothing, writes nothing and only reloads.
// A statement that fails leaves the form as typed, unreloaded.
SaveOutcome SaveRecord(DataForm& form, bool validity_only, bool quiet);

// Reloads the record by the key values that stand in the form.
void RefreshRecord(DataForm& form);

}  // namespace tavrel::records
