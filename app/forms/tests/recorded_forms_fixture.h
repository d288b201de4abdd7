// The master-data forms on the recording double: the record-form engine's
// headless program (records::testing::RecordsTest) with every form of the
// table registered and the main window's bars recorded.
#pragma once

#include <memory>
#include <string>

#include "app/forms/master_data_form.h"
#include "app/forms/testing/recording_bars.h"
#include "app/records/open_form.h"
#include "app/records/tests/records_fixture.h"

namespace tavrel::forms::testing {

class RecordedFormsTest : public records::testing::RecordsTest {
 protected:
  void SetUp() override {
    RecordsTest::SetUp();
    add_master_form_makers(state, bars);
  }
  // Opens the form as the main menu does: a new instance, cleared.
  std::shared_ptr<records::DataForm> open(const std::string& name) {
    auto form = state.data_form_makers.at(name)(app, state);
    records::OpenForm(*form, true, "");
    app.run_until_idle();
    return form;
  }

  RecordingBars bars;
};

}  // namespace tavrel::forms::testing
