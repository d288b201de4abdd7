// The property sheet and the about box driven headless, as a person would.
#include "controls/querycontrol/control_dialogs.h"

#include <gtest/gtest.h>

#include "controls/querycontrol/tests/control_fixture.h"

namespace brenvox::corvinde {
namespace {

// Opens the property sheet and the about box as modal forms and works them from inside. Each test
// first registers a handler under the form's name, then makes the call that shows the form; the
// handler gets the open form, types and clicks through the headless driver and closes it with a
// button or the Return key. What the control kept is checked after that call has returned.
TEST_F(ControlTest, SheetShowsThePropertiesAndOkWritesThemBack) {
  control.Host = "Acqua";
  control.User = "";
  control.Passwd = "";
  control.TestoDal = "print 1;";
  control.errore = "read only";
  driver.on_modal("CorvindeProperties", [&](forms::Form& form) {
    auto& sheet = dynamic_cast<PropertySheet&>(form);
    EXPECT_EQ(sheet.host.text(), "Acqua");
    EXPECT_EQ(sheet.dal_text.text(), "print 1;");
    EXPECT_TRUE(sheet.host.visible());
    EXPECT_FALSE(sheet.dal_text.visible());  // on the second page
    driver.type_into(sheet.user, "OPERATORE_CON_NOME_LUNGO");
    driver.type_into(sheet.password, "segreta");
    EXPECT_EQ(sheet.password.display_text(), "*******");
    driver.click_tab(sheet.pages, "Messaggi");
    EXPECT_TRUE(sheet.dal_text.visible());
    EXPECT_FALSE(sheet.host.visible());
    // Locked fields can be read but not edited, so the errore text has to come through OK
    // unchanged.
    EXPECT_TRUE(sheet.error.locked());
    EXPECT_TRUE(sheet.network.locked());
    EXPECT_EQ(sheet.network.text(), "");
    driver.click(sheet.file_name);
    sheet.file_name.select_all();
    driver.type("query.dal");
    driver.click(sheet.get<forms::CommandButton>("cmdOK"));
  });
  show_property_sheet(app, control);
  EXPECT_EQ(control.User, "OPERATORE_CON_N");  // 15 characters at most
  EXPECT_EQ(control.Passwd, "segreta");
  EXPECT_EQ(control.nomefile, "query.dal");
  EXPECT_EQ(control.errore, "read only");
}

TEST_F(ControlTest, SheetAnnullaKeepsWhatApplicaWrote) {
  driver.on_modal("CorvindeProperties", [&](forms::Form& form) {
    auto& sheet = dynamic_cast<PropertySheet&>(form);
    driver.click(sheet.host);
    // Selecting everything first makes the typed text replace "Acqua" instead of joining it.
    sheet.host.select_all();
    driver.type("Altro");
    driver.click(sheet.get<forms::CommandButton>("cmdApplica"));
    // Applica writes to the control while the sheet is still open. The user name typed afterwards
    // is dropped by Annulla, so User stays "op1".
    EXPECT_EQ(control.Host, "Altro");
    driver.click(sheet.user);
    sheet.user.select_all();
    driver.type("nessuno");
    driver.click(sheet.get<forms::CommandButton>("cmdAnnulla"));
  });
  show_property_sheet(app, control);
  EXPECT_EQ(control.Host, "Altro");
  EXPECT_EQ(control.User, "op1");
}

TEST_F(ControlTest, AboutBoxShowsTheVersionUntilOk) {
  driver.on_modal("CorvindeAbout", [&](forms::Form& box) {
    EXPECT_EQ(box.caption(), "About Corvinde Control");
    EXPECT_EQ(box.get<forms::Label>("lblVersion").caption(), "Corvinde Control, Version 2.0");
    driver.press(forms::vk::kReturn);
  });
  control.AboutBox();
}

}  // namespace
}  // namespace brenvox::corvinde
