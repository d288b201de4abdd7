// The data-form contract (see data_form.h).
#include "app/records/data_form.h"

#include <map>
#include <mutex>
#include <stdexcept>
#include <utility>

#include "app/records/code_lookups.h"
#include "app/records/open_form.h"
#include "controls/inputfield/input_field_kind.h"

namespace tavrel::records {

namespace forms = brenvox::forms;

namespace {

// The members of a control array, which must hold indexes 0 to n - 1.
template <class T>
std::vector<T*> control_array(const forms::Form& form, std::string_view name) {
  std::vector<T*> members;
  for (forms::Control* control : form.array(name)) {
    auto* member = dynamic_cast<T*>(control);
    // The position reached must equal the control's index: indexes 0, 1, 3 throw at the third
    // control, where two members are stored. Fendrix1(i) and its siblings rely on this to use an
    // index as a vector position.
    if (member == nullptr || control->index() != int(members.size()))
      throw std::logic_error(form.name() + ": " + std::string(name) + " must be an array of one kind indexed from 0");
    members.push_back(member);
  }
  return members;
}

template <class T>
T* optional_control(const forms::Form& form, std::string_view name) {
  // A missing control and one of another kind both end as nullptr, which the users of the result
  // must test for.
  return dynamic_cast<T*>(form.find(name));
}

}  // namespace

forms::ControlKindRegistry data_form_kinds(brenvox::fendrix::FieldSharedState& shared) {
  forms::ControlKindRegistry kinds = forms::standard_control_kinds();
  brenvox::fendrix::add_input_field_kind(kinds, shared);
  return kinds;
}

const forms::FormDefinition& data_form_definition(const forms::ShippedForm& form,
                                                  brenvox::fendrix::FieldSharedState& shared) {
  static std::mutex guard;
  // The shared state is part of the key because the input field kind is registered with it, so a
  // definition read for one state must not serve another. Map nodes stay in place as the map
  // grows, which keeps the returned references valid.
  static std::map<std::pair<const unsigned char*, const void*>, forms::FormDefinition> read;
  std::lock_guard lock(guard);
  const auto key = std::make_pair(form.bytes, static_cast<const void*>(&shared));
  if (auto at = read.find(key); at != read.end()) return at->second;
  const std::string_view text(reinterpret_cast<const char*>(form.bytes), form.size - 1);
  // The parse runs before anything is stored, so a definition that throws leaves no entry and is
  // parsed again at the next call.
  return read.emplace(key, forms::FormDefinition::parse(text, std::string(form.file_name), data_form_kinds(shared)))
      .first->second;
}

// The base class is initialised first, so its controls can be looked up by the member initialisers
// that follow.
DataForm::DataForm(forms::Application& app, const forms::FormDefinition& definition, ModuleState& state)
    : DefinedForm(app, definition),
      state_(state),
      fendrix1_(control_array<InputField>(*this, "Fendrix1")),
      fendrix2_(control_array<InputField>(*this, "Fendrix2")),
      grid1_(control_array<forms::Grid>(*this, "Grid1")),
      user_(optional_control<forms::Label>(*this, "User")),
      datagg_(optional_control<forms::Label>(*this, "datagg")),
      notes_(optional_control<forms::RichTextBox>(*this, "RichTextBox1")) {
  // Only master fields get this handler. Its two text arguments are ignored, since DecodeField
  // reads what it needs from the field itself.
  for (InputField* field : fendrix1_) field->on_richiesta_dati = [this, field](const std::string&, const std::string&) {
    DecodeField(*field, *this);
  };
}

DataForm::DataForm(forms::Application& app, const forms::ShippedForm& form, ModuleState& state)
    : DataForm(app, data_form_definition(form, state.field_state), state) {}

// Repeats the clearing done at unload, for a form destroyed without one; a second run finds
// nothing left to clear.
DataForm::~DataForm() { forget_references(); }

void DataForm::on_activate() { OpenForm(*this, false, ""); }

void DataForm::on_unload(bool& /*cancel*/) { forget_references(); }

void DataForm::forget_references() {
  // Each pointer is cleared only while it refers to this form, so another form that has taken its
  // place in the state stays registered.
  if (state_.ActiveDataForm == this) state_.ActiveDataForm = nullptr;
  if (state_.OpenCustomerForm == this) state_.OpenCustomerForm = nullptr;
  if (state_.CallerForm == this) state_.CallerForm = nullptr;
  // The requester is a field, so its owning form is compared. This needs the field alive, which
  // holds in the destructor's body because the base class is destroyed after it.
  if (state_.LookupRequester != nullptr && &state_.LookupRequester->form() == this) state_.LookupRequester = nullptr;
}

void DataForm::add_alarm_line(const std::string& marked_text) {
  if (notes_ == nullptr) return;
  // Drops the leading mark, so "$Test" is shown as "Attenzione ! Test". The text must not be
  // empty: substr(1) would throw std::out_of_range.
  notes_->append("Attenzione ! " + marked_text.substr(1) + "\n");
  notes_->set_visible(true);
}

}  // namespace tavrel::records
