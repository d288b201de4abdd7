// A data window of the main program: a form built from its definition (a
// .form data file) that the record-form engine drives without knowing its
// table. The engine reads its layout from the form's Tag (form_tag.h) and
// from the binding properties of its input fields, and reaches its parts by
// name: the master fields Fendrix1, the detail columns Fendrix2 (which are
// also the row editors), the detail grids Grid1, the labels User and datagg
// and, on the customer form, the notes box RichTextBox1. Each form keeps its
// own record mode; its activation hands it to OpenForm so that the module
// state always describes the active form; a master field's lookup request
// goes to DecodeField. A form's own behaviour (toolbar states, its print and
// delete commands, its steps at the engine's moments) lives in a subclass:
// the engine knows no particular form.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "app/records/module_state.h"
#include "controls/common/form_value.h"
#include "controls/inputfield/input_field.h"
#include "platform/forms/control_kinds.h"
#include "platform/forms/form_definition.h"
#include "platform/forms/grid.h"
#include "platform/forms/rich_text_box.h"
#include "platform/forms/shipped_form.h"
#include "platform/forms/text_box.h"

namespace tavrel::records {

// Form names that the program's parts open or recognise one another by.
namespace form_name {
inline constexpr const char* kCustomers = "Utenti";
inline constexpr const char* kMeters = "Misuratori";
inline constexpr const char* kPeriods = "Periodi";
inline constexpr const char* kStatement = "Estratto";
inline constexpr const char* kListCopy = "CopiaSelez";
}  // namespace form_name

// The kinds a data form's definition may name: the platform's own and the
// input field ("input_field"), whose fields share `shared`.
brenvox::forms::ControlKindRegistry data_form_kinds(brenvox::fendrix::FieldSharedState& shared);
// A shipped data form's definition read with those kinds, once per shared
// state; throws DefinitionError for a bad one.
const brenvox::forms::FormDefinition& data_form_definition(const brenvox::forms::ShippedForm& form,
                                                           brenvox::fendrix::FieldSharedState& shared);

// A field is bound to a column when its Nome is table "." column; an unbound
// field only filters a search.
inline bool bound_to_column(const brenvox::fendrix::InputField& field) { return field.nome().find('.') != std::string::npos; }

class DataForm : public brenvox::forms::DefinedForm {
 public:
  using InputField = brenvox::fendrix::InputField;

  // The definition's fields must share `state.field_state`.
  DataForm(brenvox::forms::Application& app, const brenvox::forms::FormDefinition& definition, ModuleState& state);
  DataForm(brenvox::forms::Application& app, const brenvox::forms::ShippedForm& form, ModuleState& state);
  ~DataForm() override;

  ModuleState& state() const { return state_; }

  // The form's own RecordMode; a new form starts at 1.
  std::int16_t record_mode() const { return record_mode_; }
  void set_record_mode(std::int16_t mode) { record_mode_ = mode; }

  // The control arrays, by index from 0.
  const std::vector<InputField*>& Fendrix1() const { return fendrix1_; }
  const std::vector<InputField*>& Fendrix2() const { return fendrix2_; }
  const std::vector<brenvox::forms::Grid*>& Grid1() const { return grid1_; }
  InputField& Fendrix1(int index) const { return *fendrix1_.at(std::size_t(index)); }
  InputField& Fendrix2(int index) const { return *fendrix2_.at(std::size_t(index)); }
  brenvox::forms::Grid& Grid1(int index) const { return *grid1_.at(std::size_t(index)); }
  // The who-and-when labels and the notes box; nullptr on a form without one.
  brenvox::forms::Label* User() const { return user_; }
  brenvox::forms::Label* datagg() const { return datagg_; }
  brenvox::forms::RichTextBox* RichTextBox1() const { return notes_; }
  // Appends a "$"-marked text to the notes box as an alarm line and shows
  // the box; a form without one shows nothing.
  void add_alarm_line(const std::string& marked_text);

  // The toolbar's keys "Print" and "Cut"; forms without them keep these
  // empty.
  virtual void SubPrint() {}
  virtual void SubCut() {}

  // The form's own steps at the engine's moments; a form without any keeps
  // these as they are.
  // After ClearForm emptied the fields and the grids.
  virtual void after_clear() {}
  // After LoadRecord filled the master fields, outside a batch load, before
  // the detail grids are loaded.
  virtual void after_load() {}
  // After EditGridRow readied the editor of `column` of grid `g` for a row.
  virtual void row_editor_ready(int /*g*/, int /*column*/, InputField& /*editor*/) {}
  // After the save of a loaded record (not a new one, nor the close of a
  // version); false when a statement of the form's own was refused.
  virtual bool after_save() { return true; }
  // Duplica, once the current version is closed and the new one stands in
  // the fields, before it is stored. The step returned, if any, runs once
  // the new version was stored, with the operation date.
  using AfterDuplicate = std::function<void(const brenvox::controls::FormValue& operation_date)>;
  virtual AfterDuplicate on_duplicate() { return {}; }
  // After the main toolbar showed or hid a detail grid; a form whose grids
  // share one area shares it out again.
  virtual void detail_grid_toggled() {}
  // Whether the save of a loaded record writes the fields the operator may
  // not change too (as they were loaded); a form whose locked columns the
  // server refuses to such operators leaves them out.
  virtual bool saves_locked_fields() const { return true; }

 protected:
  // Hands the form to OpenForm. A subclass that switches the toolbar calls
  // this too.
  void on_activate() override;
  // Forgets the references the module state holds to this form.
  void on_unload(bool& cancel) override;

 private:
  void forget_references();

  ModuleState& state_;
  std::int16_t record_mode_ = record_mode::kLoaded;
  std::vector<InputField*> fendrix1_;
  std::vector<InputField*> fendrix2_;
  std::vector<brenvox::forms::Grid*> grid1_;
  brenvox::forms::Label* user_ = nullptr;
  brenvox::forms::Label* datagg_ = nullptr;
  brenvox::forms::RichTextBox* notes_ = nullptr;
};

}  // namespace tavrel::records
