// The table of the master-data forms: for each, its help topic and which of
// the template's handlers it runs with which variant. The forms' fields
// live in their definitions (definitions/<form>.form, shipped under the
// form's name); only this table says how a form departs from the template
// (master_data_form.h).
#pragma once

#include <cstddef>
#include <memory>
#include <optional>
#include <span>
#include <string_view>

#include "app/forms/toolbar_states.h"

namespace brenvox::forms {
class Application;
}
namespace tavrel::records {
class DataForm;
struct ModuleState;
}  // namespace tavrel::records

namespace tavrel::master_data {

struct MasterForm;

// Makes a form of its own class for a row whose handlers depart from the
// template further than the table's members say.
using OwnFormMaker = std::shared_ptr<records::DataForm> (*)(brenvox::forms::Application& app, const MasterForm& row,
                                                            records::ModuleState& state, MainWindowBars& bars);

// A double-click on the empty code field proposes the next free code.
struct NextCodeRule {
  int field = 0;
  bool as_text = false;  // the code column holds text
};

// Cut deletes the loaded record by its code after a question.
struct DeleteByCode {
  std::string_view prompt;     // followed by the code's shown text and " ?"
  std::string_view statement;  // followed by the code and ";"
  int key_field = 0;
  // The question names the validity period too (the form's first two
  // validity fields as shown).
  bool names_validity = false;
};

// A header-detail form: toolbar button 11 shows and hides its detail grid
// and Duplica makes a new version; while the form is active both carry
// pictures and tooltips of the form's own.
struct HeaderDetail {
  int details_image = 0;  // button 11's picture, by number in the toolbar's image list
  std::string_view details_tooltip;
  std::string_view duplica_tooltip;
  // The detail editors decode their codes and open their code tables on a
  // double-click.
  bool editors_look_up = false;
};

// When the form ends a pending code pick of another form's field.
enum class LookupModeEnd { never, on_deactivate, on_unload };

struct MasterForm {
  std::string_view name;  // the form's name, which finds its shipped definition
  int help_topic = 0;
  DuplicaVariant duplica = DuplicaVariant::template_states;
  bool decodes_typed_codes = true;  // a lookup request decodes the typed code
  std::optional<NextCodeRule> next_code = std::nullopt;
  std::optional<DeleteByCode> delete_by_code = std::nullopt;
  LookupModeEnd lookup_mode_end = LookupModeEnd::never;
  // Cut deletes the records that the typed conditions select (the engine's
  // delete mode of a search).
  bool delete_by_search = false;
  // Set on the header-detail forms (header_detail.h).
  std::optional<HeaderDetail> header_detail = std::nullopt;
  // The form's own class (meters_form.h, parametri_form.h); nullptr runs
  // the template.
  OwnFormMaker make = nullptr;
};

std::span<const MasterForm> master_forms();
// nullptr when no master-data form has that name.
const MasterForm* find_master_form(std::string_view name);

}  // namespace tavrel::master_data
