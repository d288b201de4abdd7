// Delete by code on the recording double: the question and the one
// statement it sends, nothing on Cancel or for a key that is not a plain
// number, and the engine's failure shown and reported.
#include <gtest/gtest.h>

#include "app/forms/delete_by_code.h"
#include "controls/querycontrol/query_control.h"
#include "controls/querycontrol/testing/recording_client_api.h"
#include "platform/forms/application.h"
#include "platform/forms/headless/driver.h"

namespace tavrel::forms {
namespace {

using brenvox::MsgAnswer;
using brenvox::MsgButtons;

constexpr DeleteByCode kStreets{"Confermi cancellazione strada codice = ", "delete ana__str where stcodic = ", 0};

class DeleteByCodeTest : public ::testing::Test {
 protected:
  void SetUp() override {
    driver.attach(app);
    control.Host = "Acqua";
    control.User = "op1";
    control.Passwd = "pw1";
    ASSERT_EQ(control.Connessione(), 0);
    api.sent.clear();
    api.executed.clear();
  }
  void TearDown() override { EXPECT_EQ(driver.boxes.pending(), 0u); }
  void expect_question(std::string text, MsgAnswer answer) {
    brenvox::forms::ExpectedBox box;
    box.text = std::move(text);
    box.answer = answer;
    box.title = "Tavrel";
    box.buttons = MsgButtons::ok_cancel;
    driver.boxes.expect(std::move(box));
  }

  brenvox::forms::HeadlessDriver driver{brenvox::forms::local_time(2026, 12, 16, 10, 0, 0), "/nonexistent"};
  brenvox::forms::Application app{driver.services(), "Tavrel"};
  brenvox::corvinde::testing::RecordingClientApi api;
  brenvox::corvinde::QueryResults results;
  brenvox::corvinde::QueryControl control{app, api, results};
};

TEST_F(DeleteByCodeTest, AsksWithCancelAsDefaultAndRunsTheDeleteAtOnce) {
  api.on("delete ana__str where stcodic = 41;", {});
  expect_question("Confermi cancellazione strada codice = 41 ?", MsgAnswer::ok);
  control.Tipo = 0;
  EXPECT_TRUE(delete_by_code(app, control, kStreets, "41", " 41 "));
  // The delete runs by itself (the control then reads its row count).
  ASSERT_FALSE(api.executed.empty());
  EXPECT_EQ(api.executed[0], "delete ana__str where stcodic = 41;");
  EXPECT_EQ(control.Tipo, 0);
  ASSERT_EQ(driver.boxes.shown.size(), 1u);
  EXPECT_EQ(driver.boxes.shown[0].default_button, 1);  // Cancel
}

TEST_F(DeleteByCodeTest, CancelOrAKeyThatIsNoNumberSendsNothing) {
  expect_question("Confermi cancellazione strada codice = 41 ?", MsgAnswer::cancel);
  EXPECT_FALSE(delete_by_code(app, control, kStreets, "41", "41"));
  for (const char* key : {"", "   ", "4 1", "1 or 1=1", "-3", "1.5", "12a"}) {
    EXPECT_FALSE(delete_by_code(app, control, kStreets, key, key)) << key;
  }
  EXPECT_TRUE(api.sent.empty());
  EXPECT_TRUE(api.executed.empty());
}

TEST_F(DeleteByCodeTest, AFailedDeleteIsShownAndReported) {
  brenvox::corvinde::testing::ScriptedProgram failing;
  failing.fails = true;
  api.on("delete ana__str where stcodic = 7;", failing);
  expect_question("Confermi cancellazione strada codice = 7 ?", MsgAnswer::ok);
  brenvox::forms::ExpectedBox engine_error;
  engine_error.text = "-1\"API\"@client, line 1: Divide by zero";
  driver.boxes.expect(engine_error);
  EXPECT_FALSE(delete_by_code(app, control, kStreets, "7", "7"));
}

}  // namespace
}  // namespace tavrel::forms
