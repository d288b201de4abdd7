// A query control on the recording double of the client API, in a headless
// program whose message boxes are answered from the test's script.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "controls/querycontrol/query_control.h"
#include "controls/querycontrol/testing/recording_client_api.h"
#include "platform/forms/application.h"
#include "platform/forms/headless/driver.h"

namespace brenvox::corvinde {

class ControlTest : public ::testing::Test {
 protected:
  void SetUp() override {
    driver.attach(app);
    control.Host = "Acqua";
    control.User = "op1";
    control.Passwd = "pw1";
  }
  void TearDown() override { EXPECT_EQ(driver.boxes.pending(), 0u) << "expected message boxes not shown"; }

  void expect_box(std::string text, MsgAnswer answer = MsgAnswer::ok) {
    forms::ExpectedBox box;
    box.text = std::move(text);
    box.answer = answer;
    driver.boxes.expect(std::move(box));
  }
  void connect() {
    ASSERT_EQ(control.Connessione(), 0);
    api.calls.clear();
    api.sent.clear();
    api.executed.clear();
  }
  // A row of texts, as the engine delivers values by default.
  static std::vector<testing::ScriptedItem> texts(std::initializer_list<const char*> values) {
    std::vector<testing::ScriptedItem> row;
    for (const char* v : values) row.push_back(testing::ScriptedItem::text(v));
    return row;
  }
  // Runs a query the way the forms do: TestoDal, Send, Exec.
  std::int16_t query(const std::string& text) {
    control.TestoDal = text;
    const std::int16_t sent = control.Send();
    return sent != 0 ? sent : control.Exec();
  }

  forms::HeadlessDriver driver{forms::local_time(2026, 12, 16, 10, 0, 0), "/nonexistent"};
  forms::Application app{driver.services(), "Tavrel"};
  testing::RecordingClientApi api;
  QueryResults results;
  QueryControl control{app, api, results};
};

}  // namespace brenvox::corvinde
