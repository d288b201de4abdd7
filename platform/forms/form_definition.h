// A form's definition as data: its own properties, its controls (kind, name,
// index, container, tab place and initial properties), its menus and its
// tool bar entries, read from a small line-based text and checked as a whole
// before any form is built from it. A bad definition is refused with its
// file, line and cause. The text, one statement a line ('#' starts a
// comment line):
//
//   form NAME top_level|mdi_main|mdi_child
//   FORM-PROPERTY VALUE...            caption "Tesserino"
//   control KIND NAME [INDEX]         control label Label2
//   PROPERTY VALUE...                 bounds 600 600 1700 255
//   container NAME [INDEX]            (a control defined above)
//   tab_index N
//   menu NAME "Caption"  /  item NAME "Caption"  /  separator
//   visible yes|no  /  enabled yes|no (of the last menu or item)
//   toolbar_button "Caption" "Tool tip"  /  toolbar_break
//
// Texts are UTF-8 in the file and Windows-1252 in the models; geometry is
// in twips. The kinds and their properties come from a ControlKindRegistry.
#pragma once

#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "platform/forms/control_kinds.h"
#include "platform/forms/form.h"

namespace brenvox::forms {

class DefinitionError : public std::runtime_error {
 public:
  DefinitionError(std::string file, int line, std::string cause);
  const std::string& file() const { return file_; }
  int line() const { return line_; }
  const std::string& cause() const { return cause_; }

 private:
  std::string file_;
  int line_;
  std::string cause_;
};

// One button of the form's tool bar, in order.
struct ToolbarEntry {
  std::string caption;
  std::string tooltip;
  bool bar_before = false;  // a bar separates it from the buttons before it
};

class FormDefinition {
 public:
  // Reads and checks the text; throws DefinitionError. `file` names the text
  // in errors.
  static FormDefinition parse(std::string_view text, std::string file, const ControlKindRegistry& kinds);
  // The same from a file on disk.
  static FormDefinition load(const std::string& path, const ControlKindRegistry& kinds);

  const std::string& name() const { return name_; }
  FormKind kind() const { return kind_; }
  const std::vector<ToolbarEntry>& toolbar() const { return toolbar_; }

  // Sets the form's properties and creates its controls and menus; named
  // pictures come from `pictures`. Throws DefinitionError when a picture is
  // missing.
  void build(Form& form, const PictureSource& pictures = {}) const;

  struct Setting {
    int line = 0;
    std::string property;
    PropertyValue value;
    std::function<void(Control&, const PropertyValue&, const PictureSource&)> apply;
  };
  struct ControlLine {
    int line = 0;
    std::string name;
    int index = kNoIndex;
    std::function<Control&(Form&, std::string, int)> make;
    std::vector<Setting> settings;
    std::string container;
    int container_index = kNoIndex;
    int tab_index = -1;
  };
  struct MenuLine {
    std::string name;
    std::string caption;
    bool top = true;  // a menu of the bar; else an item of the last menu
    bool visible = true;
    bool enabled = true;
  };
  struct FormSetting {
    int line = 0;
    PropertyValue value;
    std::function<void(Form&, const PropertyValue&)> apply;
  };

 private:
  friend class DefinitionReader;
  std::string file_;
  std::string name_;
  FormKind kind_ = FormKind::top_level;
  std::vector<FormSetting> form_settings_;
  std::vector<ControlLine> controls_;
  std::vector<MenuLine> menus_;
  std::vector<ToolbarEntry> toolbar_;
};

// A form built from a definition: the controls exist before the derived
// form's members bind to them and before Load.
class DefinedForm : public Form {
 protected:
  DefinedForm(Application& app, const FormDefinition& definition, const PictureSource& pictures = {});
  const FormDefinition& definition() const { return definition_; }

 private:
  const FormDefinition& definition_;
};

}  // namespace brenvox::forms
