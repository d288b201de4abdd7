// The fiscal code of a demo customer (ROSSI MARIO, the demo site's first
// customer, born on 27/11/1940 in Brescia) computed by the real fiscal-code
// program, started hidden and without a desktop, so that it hands the code
// over on the file clipboard, which stands for the desktop's here.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>

#include "app/customers/customer_toolbar.h"
#include "app/customers/tests/customer_commands_fixture.h"
#include "platform/clipboard/clipboard.h"
#include "platform/forms/desktop_services.h"
#include "platform/os/tests/beside_this_program.h"

namespace tavrel::customers::testing {
namespace {

using brenvox::forms::ProgramStart;

TEST_F(CustomerCommandsTest, TheRealProgramPutsTheCodeIntoTheField) {
  const std::filesystem::path folder =
      std::filesystem::temp_directory_path() / ("nerbal-test-" + std::to_string(::getpid()));
  std::filesystem::create_directories(folder);
  ::setenv("BRENVOX_CLIPBOARD_FILE", (folder / "clipboard").c_str(), 1);
  ::setenv("XDG_DATA_HOME", folder.c_str(), 1);
  for (const char* desktop : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"}) ::unsetenv(desktop);
  services.site.installation_folder = ::brenvox::testing::beside_this_program(TAVREL_NERBAL_FOLDER);

  // The real program, given a minute at most; what it left on the file
  // clipboard reaches the program's clipboard.
  driver.starter.stand_in = [this](const ProgramStart& start) {
    ProgramStart limited = start;
    limited.arguments.insert(limited.arguments.begin(), {"timeout", "-s", "KILL", "60"});
    brenvox::forms::SpawnStarter real;
    const brenvox::forms::StartOutcome outcome = real.start(limited);
    if (auto code = brenvox::make_headless_clipboard()->get_text()) driver.clipboard.text = *code;
    return outcome;
  };
  brenvox::make_headless_clipboard()->clear();
  form->Fendrix1(1).set_input("ROSSI MARIO");
  form->Fendrix1(76).set_input("MARIO");
  form->Fendrix1(2).set_valore(*FormValue::date({1940, 11, 27}));
  form->Fendrix1(3).set_input("M");
  form->Fendrix1(9).set_valdecod("BRESCIA");

  run_customer_command(*form, "Codice Fiscale");
  EXPECT_EQ(driver.starter.started.at(0).arguments.at(1), "ROSSI,MARIO,27/11/40,M,BRESCIA");
  EXPECT_EQ(form->Fendrix1(8).input(), "RSSMRA40S27B157R");
  std::filesystem::remove_all(folder);
}

}  // namespace
}  // namespace tavrel::customers::testing
