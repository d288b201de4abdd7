// The master-data forms on the recording double: the records engine's test
// program with every form of the form table registered, recorded bars, and
// the forms opened as the main menu opens them.
#pragma once

#include <memory>
#include <string>

#include "app/forms/master_data_form.h"
#include "app/forms/testing/recording_bars.h"
#include "app/records/open_form.h"
#include "app/testing/records_fixture.h"

namespace tavrel::master_data::testing {

class MasterFormsTest : public records::testing::RecordsTest {
 protected:
  void SetUp() override {
    RecordsTest::SetUp();
    add_master_form_makers(state, bars);
  }
  // Opens the form as the main menu does: a new instance, cleared unless
  // the menu keeps it.
  std::shared_ptr<records::DataForm> open(const std::string& name, bool clear = true) {
    auto form = state.data_form_makers.at(name)(app, state);
    records::OpenForm(*form, clear, "");
    app.run_until_idle();
    return form;
  }
  bool enabled(int item) const { return bars.buttons.at(item).enabled; }

  RecordingBars bars;
};

}  // namespace tavrel::master_data::testing
