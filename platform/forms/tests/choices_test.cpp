// Check boxes, option buttons grouped by their container, and tabbed pages
// that show only the chosen page's controls, driven headless.
#include <gtest/gtest.h>

#include "platform/forms/choice_buttons.h"
#include "platform/forms/headless/driver.h"
#include "platform/forms/tab_strip.h"
#include "platform/forms/text_box.h"

namespace brenvox::forms {
namespace {

using Log = std::vector<std::string>;

// A property sheet: a check box and two option groups on the first page, a field on the second.
class Sheet : public Form {
 public:
  explicit Sheet(Application& app) : Form(app, "Sheet") {
    pages.add_tab("&Connessione");
    pages.add_tab("&Messaggi");
    for (Control* c : std::initializer_list<Control*>{&keep, &local, &remote, &frame}) pages.place(*c, 0);
    pages.place(text, 1);
    sql.set_container(&frame);
    dal.set_container(&frame);
    for (OptionButton* o : {&local, &remote, &sql, &dal}) {
      o->on_click = [this, o] { log.push_back(o->name()); };
    }
    keep.on_click = [this] { log.push_back(keep.value() ? "keep on" : "keep off"); };
    pages.on_click = [this] { log.push_back("page " + std::to_string(pages.current())); };
  }
  TabStrip& pages = add<TabStrip>("SSTab1");
  CheckBox& keep = add<CheckBox>("Check1");
  OptionButton& local = add<OptionButton>("Locale");
  OptionButton& remote = add<OptionButton>("Remoto");
  Frame& frame = add<Frame>("Frame1");
  OptionButton& sql = add<OptionButton>("Sql");
  OptionButton& dal = add<OptionButton>("Dal");
  TextBox& text = add<TextBox>("Text1");
  Log log;
};

class ChoicesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    driver.attach(app);
    sheet = app.create<Sheet>();
    app.show(*sheet);
  }
  HeadlessDriver driver{local_time(2026, 1, 1), "/nonexistent"};
  Application app{driver.services(), "Test"};
  std::shared_ptr<Sheet> sheet;
};

TEST_F(ChoicesTest, OptionsExcludeEachOtherWithinTheirContainerAndCheckBoxesFlip) {
  driver.click(sheet->local);
  driver.click(sheet->sql);
  driver.click(sheet->remote);
  driver.click(sheet->keep);
  driver.click(sheet->keep);
  EXPECT_FALSE(sheet->local.value());
  EXPECT_TRUE(sheet->remote.value());
  EXPECT_TRUE(sheet->sql.value()) << "an option of another container was cleared";
  // Code setting a value raises Click too; clearing an option raises nothing.
  sheet->dal.set_value(true);
  sheet->keep.set_value(true);
  EXPECT_FALSE(sheet->sql.value());
  EXPECT_EQ(sheet->log, (Log{"Locale", "Sql", "Remoto", "keep on", "keep off", "Dal", "keep on"}));
}

TEST_F(ChoicesTest, TabbedPagesShowOnlyTheChosenPagesControls) {
  EXPECT_TRUE(sheet->keep.shown());
  EXPECT_FALSE(sheet->text.shown());
  driver.click_tab(sheet->pages, "Messaggi");
  EXPECT_FALSE(sheet->keep.shown());
  EXPECT_FALSE(sheet->sql.shown()) << "a control inside a frame of the hidden page";
  EXPECT_TRUE(sheet->text.shown());
  driver.click_tab(sheet->pages, "Messaggi");  // the page shown already: no Click
  EXPECT_EQ(sheet->log, (Log{"page 1"}));
  EXPECT_THROW(driver.click_tab(sheet->pages, "Avanzate"), std::invalid_argument);
}

}  // namespace
}  // namespace brenvox::forms
