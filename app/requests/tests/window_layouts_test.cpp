// Every data window the program ships and every face of the request mask,
// as it opens: no shown control sticks out of the window or its frame, and
// no two shown controls lie on each other.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/customers/customer_form.h"
#include "app/forms/master_data_form.h"
#include "app/forms/master_form_table.h"
#include "app/forms/testing/layout_faults.h"
#include "app/requests/request_jobs.h"
#include "app/requests/tests/request_mask_fixture.h"

namespace tavrel::requests {
namespace {

using master_data::testing::kFrameHeight;
using master_data::testing::kFrameWidth;

std::vector<std::string> faults_of(const brenvox::forms::Form& form) {
  return master_data::testing::layout_faults(form, form.bounds().width - kFrameWidth, form.bounds().height - kFrameHeight);
}

class WindowLayoutsTest : public testing::RequestMaskTest {
 protected:
  void SetUp() override {
    RequestMaskTest::SetUp();
    master_data::add_master_form_makers(state, bars);
    customers::add_customer_form_makers(state, services);
  }
  void TearDown() override {
    for (const auto& form : std::vector(app.forms()))
      if (form.get() != state.MainWindow && form->loaded()) app.unload(*form);
    app.run_until_idle();
    RequestMaskTest::TearDown();
  }
};

TEST_F(WindowLayoutsTest, EveryDataWindowShowsItsControlsWhole) {
  std::vector<std::pair<std::string, bool>> windows;
  for (const master_data::MasterForm& row : master_data::master_forms()) {
    windows.emplace_back(row.name, row.lookup_mode_end == master_data::LookupModeEnd::on_deactivate);
  }
  windows.emplace_back(records::form_name::kCustomers, false);
  for (const auto& [name, searches_when_left] : windows) {
    SCOPED_TRACE(name);
    auto form = state.data_form_makers.at(name)(app, state);
    records::OpenForm(*form, true, "");
    app.run_until_idle();
    EXPECT_EQ(faults_of(*form), std::vector<std::string>{});
    // Left in its lookup mode, the form searches on empty conditions.
    if (searches_when_left) expect_message("Immettere i parametri atti a determinare una selezione pi\xF9 PRECISA");
    app.unload(*form);
    app.run_until_idle();
  }
}

TEST_F(WindowLayoutsTest, EveryJobOfTheRequestMaskShowsItsControlsWhole) {
  for (const RequestJob& job : request_jobs()) {
    SCOPED_TRACE("job " + std::to_string(job.key.code) + (job.key.queued ? " queued" : " at once"));
    MaskSel& mask = open_job(job.key.code, job.key.queued);
    EXPECT_EQ(faults_of(mask), std::vector<std::string>{});
    app.unload(mask);
    app.run_until_idle();
  }
}

}  // namespace
}  // namespace tavrel::requests
