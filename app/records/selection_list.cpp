// The pick list and its list copies (see selection_list.h).
#include "app/records/selection_list.h"

#include <algorithm>
#include <functional>

#include "app/records/data_form.h"
#include "app/records/load_record.h"
#include "app/records/open_form.h"
#include "app/records/shipped_forms.h"
#include "controls/common/grid_copy.h"
#include "platform/forms/application.h"
#include "platform/forms/keys.h"
#include "platform/forms/shipped_form.h"

namespace tavrel::records {

namespace forms = brenvox::forms;
using brenvox::controls::FormValue;

namespace {

constexpr const char* kCopyKey = "Copia";
// The toolbar's height and the gap under it.
constexpr int kAboveGrid = 460;
// The window's frame: borders and caption.
constexpr int kFrameWidth = 120;
constexpr int kFrameHeight = 405;

forms::Toolbar& toolbar_with_copy(forms::Form& form, const char* tooltip) {
  auto& toolbar = form.get<forms::Toolbar>("Toolbar1");
  forms::ToolButton copy;
  copy.key = kCopyKey;
  copy.caption = kCopyKey;  // the button has no picture
  copy.tooltip = tooltip;
  toolbar.add_button(copy);
  return toolbar;
}

// Above a minimum height the grid fills the window under the toolbar.
void fit_grid(forms::Form& form, forms::Grid& grid) {
  const int client_width = form.bounds().width - kFrameWidth;
  const int client_height = form.bounds().height - kFrameHeight;
  if (client_height <= kAboveGrid) return;
  forms::Rect bounds = grid.bounds();
  bounds.height = client_height - kAboveGrid;
  bounds.width = client_width;
  grid.move(bounds);
}

// Ctrl with a key copies the whole grid; Enter does what a double-click
// does, so that a row can be taken with the keyboard alone.
void take_grid_keys(forms::Grid& grid, std::function<void()> on_enter) {
  grid.on_key_down = [&grid, on_enter = std::move(on_enter)](int& key, int shift) {
    if (key == forms::vk::kReturn && shift == 0) {
      key = 0;
      on_enter();
      return;
    }
    brenvox::controls::grid_key_down_copy(grid, key, shift, grid.form().app().clipboard());
  };
}

}  // namespace

SelectionList::SelectionList(forms::Application& app, ModuleState& state)
    : DefinedForm(app, forms::shipped_definition(shipped_form("Selezione"))),
      state_(state),
      toolbar_(toolbar_with_copy(*this, "Copia")),
      grid_(get<forms::Grid>("Grid1")) {
  grid_.on_dbl_click = [this] {
    state_.PickedRow = grid_.row();
    unload();
  };
  take_grid_keys(grid_, grid_.on_dbl_click);
  toolbar_.on_button_click = [this](int number) {
    if (toolbar_.button(number).key == kCopyKey) make_copy();
  };
}

void SelectionList::on_resize() { fit_grid(*this, grid_); }

void SelectionList::make_copy() {
  auto copy = app().create<ListCopy>(state_, rows_);
  forms::Rect bounds = copy->bounds();
  bounds.width = this->bounds().width;
  bounds.height = this->bounds().height;
  copy->move(bounds);
  forms::Grid& to = copy->Grid1();
  to.set_cols(grid_.cols());
  to.set_rows(grid_.rows());
  to.set_fixed_cols(grid_.fixed_cols());
  to.set_fixed_rows(grid_.fixed_rows());
  to.move(grid_.bounds());
  copy->set_tag(tag());
  copy->set_caption(caption());
  for (int c = 0; c < grid_.cols(); ++c) {
    to.set_col_width(c, grid_.col_width(c));
    for (int r = 0; r < grid_.rows(); ++r) to.set_cell(r, c, grid_.cell(r, c));
  }
  app().show(*copy);
}

ListCopy::ListCopy(forms::Application& app, ModuleState& state, std::vector<std::vector<FormValue>> rows)
    : DefinedForm(app, forms::shipped_definition(shipped_form(form_name::kListCopy))),
      state_(state),
      toolbar_(toolbar_with_copy(*this, "Copia negli Appunti")),
      grid_(get<forms::Grid>("Grid1")),
      rows_(std::move(rows)) {
  grid_.on_dbl_click = [this] { load_row(); };
  take_grid_keys(grid_, grid_.on_dbl_click);
  toolbar_.on_button_click = [this](int number) {
    if (toolbar_.button(number).key != kCopyKey) return;
    brenvox::Clipboard& clipboard = this->app().clipboard();
    clipboard.clear();
    clipboard.set_text(grid_.text());
  };
}

void ListCopy::on_resize() { fit_grid(*this, grid_); }

void ListCopy::load_row() {
  DataForm* form = state_.ActiveDataForm;
  if (form == nullptr || form->name() != tag()) return;
  ClearForm(*form);
  // The header row stands for the first row, as in the pick list.
  const int row = std::max(grid_.row(), 1);
  state_.PickedRow = row;
  // The copy's own values go back into their row of the result table, which
  // a newer search may have filled with other rows.
  if (std::size_t(row) <= rows_.size() && row <= state_.ResultRows.capacity()) {
    const auto& values = rows_[std::size_t(row) - 1];
    for (std::size_t c = 0; c < values.size(); ++c) state_.ResultRows.at(row, int(c) + 1) = values[c];
  }
  LoadRecord(*form, row, false, true);
  form->set_record_mode(record_mode::kLoaded);
  state_.RecordMode = record_mode::kLoaded;
}

}  // namespace tavrel::records
