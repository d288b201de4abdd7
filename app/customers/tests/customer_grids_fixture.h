// The customer form on the recording double for its grid events and
// deletions: opened as the main menu opens it, with recorded bars, a
// keyword check of the test's own, and helpers that fill a grid with rows
// and click its cells as a person does.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "app/customers/customer_form.h"
#include "app/forms/testing/recording_bars.h"
#include "app/records/open_form.h"
#include "app/testing/records_fixture.h"

namespace tavrel::customers::testing {

// The keyword the tests' site keeps.
inline constexpr const char* kTestKeyword = "abc123def456";

class CustomerGridsTest : public records::testing::RecordsTest {
 protected:
  void SetUp() override {
    RecordsTest::SetUp();
    add_customer_form_makers(state, services);
    form = std::static_pointer_cast<CustomerForm>(state.data_form_makers.at(records::form_name::kCustomers)(app, state));
    records::OpenForm(*form, true, "");
    app.run_until_idle();
    // The operator's layout read at load is the form's own business.
    forget_programs();
  }

  brenvox::forms::Grid& grid(int g) { return form->Grid1(g); }

  // Shows grid g alone, with `rows` below its header row (cells as given,
  // the rest empty), its current row the last.
  void fill(int g, const std::vector<std::vector<std::string>>& rows) {
    for (int other = 0; other < records::kMaxGrids; ++other) form->Grid1(other).set_visible(other == g);
    brenvox::forms::Grid& target = grid(g);
    target.set_rows(1 + int(rows.size()));
    for (int r = 0; r < int(rows.size()); ++r)
      for (int c = 0; c < int(rows[std::size_t(r)].size()); ++c) target.set_cell(r + 1, c, rows[std::size_t(r)][std::size_t(c)]);
    target.set_row(int(rows.size()));
  }

  // The middle of a cell, in twips inside the grid.
  std::pair<int, int> at(int g, int row, int col) {
    const auto [left, top] = grid(g).cell_origin(row, col);
    return {left + grid(g).col_width(col) / 2, top + grid(g).row_height(row) / 2};
  }
  void click(int g, int row, int col) {
    const auto [x, y] = at(g, row, col);
    app.click(grid(g), brenvox::forms::MouseButton::left, x, y);
  }
  void double_click(int g, int row, int col) {
    const auto [x, y] = at(g, row, col);
    app.double_click(grid(g), x, y);
  }
  void right_click(int g, int row, int col) {
    const auto [x, y] = at(g, row, col);
    app.click(grid(g), brenvox::forms::MouseButton::right, x, y);
  }

  master_data::testing::RecordingBars bars;
  CustomerServices services{bars, {}, [](std::string_view typed) { return typed == kTestKeyword; }};
  std::shared_ptr<CustomerForm> form;
};

}  // namespace tavrel::customers::testing
