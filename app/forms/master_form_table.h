// The table of the master-data forms: for each, its definition file, help
// topic, how the main menu opens it, and which of the template's handlers it runs with which variant. The
// forms' fields live in their definitions; only this table says how a form
// departs from the template (master_data_form.h).
#pragma once

#include <cstddef>
#include <memory>
#include <optional>
#include <span>
#include <string_view>

#include "app/forms/toolbar_states.h"
#include "platform/forms/shipped_form.h"

namespace brenvox::forms {
class Application;
}
namespace tavrel::records {
class DataForm;
struct ModuleState;
}  // namespace tavrel::records

namespace tavrel::forms {

class MainWindowBars;
struct MasterForm;

// Makes a form whose own class replaces some of the template's handlers.
using MasterFormMaker = std::shared_ptr<records::DataForm> (*)(brenvox::forms::Application&, const MasterForm&,
                                                               records::ModuleState&, MainWindowBars&);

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
};

// When the form ends a pending code pick of another form's field.
enum class LookupModeEnd { never, on_deactivate, on_unload };

struct MasterForm {
  std::string_view name;
  brenvox::forms::ShippedForm definition;
  int help_topic = 0;
  bool menu_clears = true;      // the main menu opens it in new-record mode
  DuplicaVariant duplica = DuplicaVariant::template_states;
  bool decodes_typed_codes = true;  // a lookup request decodes the typed code
  std::optional<NextCodeRule> next_code;
  std::optional<DeleteByCode> delete_by_code;
  LookupModeEnd lookup_mode_end = LookupModeEnd::never;
  // The form's own class where the template's handlers are not enough;
  // nullptr makes the template's MasterDataForm.
  MasterFormMaker maker = nullptr;
};

std::span<const MasterForm> master_forms();
// nullptr when no master-data form has that name.
const MasterForm* find_master_form(std::string_view name);

}  // namespace tavrel::forms
