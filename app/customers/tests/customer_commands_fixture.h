// The customer form on the recording double, for the toolbar's commands:
// the master-data forms registered (the meters form among them), recorded
// bars, stand-in masks that only record that they were made, and helpers
// that fill the grids the commands read.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "app/customers/customer_form.h"
#include "app/forms/master_data_form.h"
#include "app/forms/testing/recording_bars.h"
#include "app/records/open_form.h"
#include "app/testing/records_fixture.h"

namespace tavrel::customers::testing {

using records::testing::FormValue;
using records::testing::Texts;

// Five fields, as the cash desk's first five.
inline constexpr const char* kFiveFieldMask = R"(form Mask mdi_child
caption "Mask"
tag "-1|#0|"
control input_field Fendrix1 0
  tipo 2
  lunghezza 4
  bounds 0 0 1200 285
control input_field Fendrix1 1
  tipo 2
  lunghezza 12
  decimali 2
  bounds 0 300 1200 285
control input_field Fendrix1 2
  tipo 1
  lunghezza 8
  bounds 0 600 1200 285
control input_field Fendrix1 3
  tipo 1
  lunghezza 8
  bounds 0 900 1200 285
control input_field Fendrix1 4
  tipo 2
  lunghezza 4
  bounds 0 1200 1200 285
)";

class CustomerCommandsTest : public records::testing::RecordsTest {
 protected:
  void SetUp() override {
    RecordsTest::SetUp();
    master_data::add_master_form_makers(state, bars);
    form = app.create<CustomerForm>(state, services);
    records::OpenForm(*form, true, "");
    app.run_until_idle();
    state.RecordMode = records::record_mode::kLoaded;
    forget_programs();
  }

  // A mask of that name that records its making; it has the cash desk's
  // first five fields.
  void add_stand_in_mask(const std::string& name) {
    state.data_form_makers[name] = [this, name](brenvox::forms::Application&, records::ModuleState&) {
      made.push_back(name);
      auto mask = make_form(kFiveFieldMask);
      masks.push_back(mask);
      return mask;
    };
  }

  // Shows grid g with a header row and these rows of cells.
  void fill_grid(int g, const std::vector<std::vector<std::string>>& rows) {
    brenvox::forms::Grid& grid = form->Grid1(g);
    grid.set_visible(true);
    grid.set_rows(int(rows.size()) + 1);
    for (std::size_t r = 0; r < rows.size(); ++r)
      for (std::size_t c = 0; c < rows[r].size(); ++c) grid.set_cell(int(r) + 1, int(c), rows[r][c]);
  }

  void set_code(double code) { form->Fendrix1(0).set_valore(FormValue::real(code)); }

  master_data::testing::RecordingBars bars;
  CustomerServices services{bars, {"/site", "/opt/tavrel"}, [](std::string_view) { return false; }};
  std::shared_ptr<CustomerForm> form;
  std::vector<std::string> made;
  std::vector<std::shared_ptr<records::DataForm>> masks;
};

}  // namespace tavrel::customers::testing
