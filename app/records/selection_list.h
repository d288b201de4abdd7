// The pick list a search with several rows shows (Selezione, modal, one at a
// time) and the list copies made from it (CopiaSelez, child windows that
// stay open). A double-click in the pick list picks a row (PickedRow) and
// closes it; a double-click in a list copy loads that row into the form the
// search ran on, while that form is the active data form. A list copy keeps
// the values of its own rows, so a newer search does not change what it
// loads. Ctrl with a key copies a whole grid to the clipboard.
#pragma once

#include <vector>

#include "app/records/module_state.h"
#include "controls/common/form_value.h"
#include "platform/forms/bars.h"
#include "platform/forms/form_definition.h"
#include "platform/forms/grid.h"

namespace tavrel::records {

class SelectionList : public brenvox::forms::DefinedForm {
 public:
  SelectionList(brenvox::forms::Application& app, ModuleState& state);

  brenvox::forms::Grid& Grid1() const { return grid_; }
  brenvox::forms::Toolbar& Toolbar1() const { return toolbar_; }
  // The result rows shown, 1 to the grid's last row, for the copies.
  void keep_rows(std::vector<std::vector<brenvox::controls::FormValue>> rows) { rows_ = std::move(rows); }

 protected:
  void on_resize() override;

 private:
  void make_copy();

  ModuleState& state_;
  brenvox::forms::Toolbar& toolbar_;
  brenvox::forms::Grid& grid_;
  std::vector<std::vector<brenvox::controls::FormValue>> rows_;
};

class ListCopy : public brenvox::forms::DefinedForm {
 public:
  ListCopy(brenvox::forms::Application& app, ModuleState& state,
           std::vector<std::vector<brenvox::controls::FormValue>> rows);

  brenvox::forms::Grid& Grid1() const { return grid_; }
  brenvox::forms::Toolbar& Toolbar1() const { return toolbar_; }

 protected:
  void on_resize() override;

 private:
  void load_row();

  ModuleState& state_;
  brenvox::forms::Toolbar& toolbar_;
  brenvox::forms::Grid& grid_;
  // Row r - 1 holds the values of grid row r.
  std::vector<std::vector<brenvox::controls::FormValue>> rows_;
};

}  // namespace tavrel::records
