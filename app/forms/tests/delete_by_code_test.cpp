// Delete by code on the recording double: the question and the one
// statement it sends, nothing on Cancel or for a key that is not a plain
// number, and the engine's failure shown and reported.
#include <gtest/gtest.h>

#include "app/forms/delete_by_code.h"
#include "app/testing/records_fixture.h"

namespace tavrel::master_data {
namespace {

using brenvox::MsgAnswer;
using brenvox::MsgButtons;

constexpr DeleteByCode kStreets{"Confermi cancellazione strada codice = ", "delete ana__str where stcodic = ", 0};

class DeleteByCodeTest : public records::testing::RecordsTest {
 protected:
  void expect_question(std::string text, MsgAnswer answer) {
    brenvox::forms::ExpectedBox box;
    box.text = std::move(text);
    box.answer = answer;
    box.title = "Tavrel";
    box.buttons = MsgButtons::ok_cancel;
    driver.boxes.expect(std::move(box));
  }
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
  expect_box("-1\"API\"@client, line 1: Divide by zero");
  EXPECT_FALSE(delete_by_code(app, control, kStreets, "7", "7"));
}

}  // namespace
}  // namespace tavrel::master_data
