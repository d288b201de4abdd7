// The request mask on the recording double: the headless program with
// recorded bars, a job opened as its opener opens it (job and mode set, a
// new mask made and handed to OpenForm with clearing), and what a test
// reads of the mask's face.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "app/customers/customer_form.h"
#include "app/customers/customer_indexes.h"
#include "app/forms/testing/recording_bars.h"
#include "app/records/open_form.h"
#include "app/testing/records_fixture.h"
#include "app/requests/request_mask.h"

namespace tavrel::requests::testing {

using records::testing::FormValue;
using records::testing::Texts;

class RequestMaskTest : public records::testing::RecordsTest {
 protected:
  void SetUp() override {
    RecordsTest::SetUp();
    state.UserEmail = "mario@acqua.example";
    state.OperatorCode = 4;
    add_request_mask_maker(state, services);
  }
  void TearDown() override {
    state.CallerForm = nullptr;
    masks.clear();
    RecordsTest::TearDown();
  }

  // Opens the job as the menu or the customer toolbar does.
  MaskSel& open_job(int code, bool queued) {
    state.ServerMode = queued ? -1 : 0;
    state.RequestCode = std::int16_t(code);
    auto mask = make_request_mask(app, state, services);
    records::OpenForm(*mask, true, "");
    app.run_until_idle();
    masks.push_back(mask);
    return *mask;
  }

  // Opens the customer form that jobs act on, its bills grid shown.
  brenvox::forms::Grid& open_customer_with_bills() {
    customer = app.create<customers::CustomerForm>(state, services);
    records::OpenForm(*customer, true, "");
    app.run_until_idle();
    state.OpenCustomerForm = customer.get();
    brenvox::forms::Grid& bills = customer->Grid1(customers::kBillsGrid);
    bills.set_visible(true);
    return bills;
  }

  // A message box with this text, answered OK.
  void expect_message(std::string text) {
    brenvox::forms::ExpectedBox box;
    box.text = std::move(text);
    driver.boxes.expect(std::move(box));
  }

  // The visible input fields by index.
  static std::vector<int> visible_fields(const MaskSel& mask) {
    std::vector<int> shown;
    for (int i = 0; i < kFieldCount; ++i)
      if (mask.Fendrix1(i).visible()) shown.push_back(i);
    return shown;
  }
  // The controls Tab visits from the first tab stop, as "Fendrix1(3)",
  // "List2", ..., until it comes round again.
  static std::vector<std::string> tab_cycle(const MaskSel& mask) {
    std::vector<std::string> names;
    for (brenvox::forms::Control* control : mask.tab_order()) {
      if (!control->takes_focus()) continue;
      names.push_back(control->index() == brenvox::forms::kNoIndex
                          ? control->name()
                          : control->name() + "(" + std::to_string(control->index()) + ")");
    }
    return names;
  }

  master_data::testing::RecordingBars bars;
  customers::CustomerServices services{bars, {"/site", "/opt/tavrel"}, [](std::string_view) { return false; }};
  std::vector<std::shared_ptr<MaskSel>> masks;
  std::shared_ptr<customers::CustomerForm> customer;
};

}  // namespace tavrel::requests::testing
