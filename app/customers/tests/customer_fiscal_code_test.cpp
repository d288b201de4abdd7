// The fiscal code of the customer shown: the command line handed to the
// fiscal-code program, its start (hidden, waited for) with a recording
// starter and a memory clipboard, and the field's text when the program
// leaves no code or cannot be started.
#include <gtest/gtest.h>

#include "app/customers/customer_toolbar.h"
#include "app/customers/fiscal_code_command.h"
#include "app/customers/tests/customer_commands_fixture.h"

namespace tavrel::customers::testing {
namespace {

using brenvox::forms::ProgramStart;
using brenvox::forms::StartOutcome;

constexpr const char* kEarlierCode = "BNCLCU80A01B157T";

class CustomerFiscalCodeTest : public CustomerCommandsTest {
 protected:
  void set_customer(const char* full_name, const char* first_name) {
    form->Fendrix1(1).set_input(full_name);
    form->Fendrix1(76).set_input(first_name);
    form->Fendrix1(2).set_valore(*FormValue::date({1940, 11, 27}));
    form->Fendrix1(3).set_input("M");
    form->Fendrix1(9).set_valdecod(" BRESCIA  ");
    form->Fendrix1(8).set_input(kEarlierCode);
  }
  // The program stand-in: finds the clipboard cleared and leaves `code` on it.
  void program_leaves(std::optional<std::string> code) {
    driver.starter.stand_in = [this, code](const ProgramStart&) {
      EXPECT_FALSE(driver.clipboard.text.has_value()) << "clipboard not cleared before the start";
      if (code) driver.clipboard.text = *code;
      return StartOutcome{true, 0};
    };
  }
};

TEST_F(CustomerFiscalCodeTest, TheCommandLineTakesTheSurnameBeforeTheFirstName) {
  struct Case {
    const char* full_name;
    const char* first_name;
    const char* command_line;
  };
  const Case cases[] = {
      {"ROSSI MARIO", "MARIO", "ROSSI,MARIO,27/11/40,M,BRESCIA"},
      {"DE LUCA ANNA MARIA ", "ANNA MARIA", "DE LUCA,ANNA MARIA,27/11/40,M,BRESCIA"},
      {"  BIANCHI  ", "LUCA", "BIANCHI,LUCA,27/11/40,M,BRESCIA"},         // first name not in the full name
      {" MARIO", "MARIO", ",MARIO,27/11/40,M,BRESCIA"},                   // first name at position 2
      {"MARIO ROSSI ", "MARIO", "MARIO ROSSI,MARIO,27/11/40,M,BRESCIA"},  // first name at the very start
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.full_name);
    driver.starter.started.clear();
    set_customer(c.full_name, c.first_name);
    driver.clipboard.text = "stale";
    program_leaves("RSSMRA40S27B157R");
    run_customer_command(*form, "Codice Fiscale");
    ASSERT_EQ(driver.starter.started.size(), 1u);
    const ProgramStart& start = driver.starter.started.front();
    EXPECT_EQ(start.arguments, (std::vector<std::string>{"/opt/tavrel/nerbal", c.command_line}));
    EXPECT_EQ(start.mode, brenvox::forms::WindowMode::hidden);
    EXPECT_TRUE(start.wait);
    EXPECT_EQ(form->Fendrix1(8).input(), "RSSMRA40S27B157R");
  }
}

TEST_F(CustomerFiscalCodeTest, ABirthDateThatIsNoDateIsSentEmpty) {
  set_customer("ROSSI MARIO", "MARIO");
  form->Fendrix1(2).set_valore(FormValue());
  EXPECT_EQ(fiscal_code_command_line(*form), "ROSSI,MARIO,,M,BRESCIA");
}

TEST_F(CustomerFiscalCodeTest, NoNameNoStart) {
  const std::pair<const char*, const char*> cases[] = {{"   ", "MARIO"}, {"ROSSI MARIO", "  "}, {"", ""}};
  for (const auto& [full_name, first_name] : cases) {
    set_customer(full_name, first_name);
    run_customer_command(*form, "Codice Fiscale");
    EXPECT_TRUE(driver.starter.started.empty()) << full_name << "|" << first_name;
    EXPECT_EQ(form->Fendrix1(8).input(), kEarlierCode);
  }
}

TEST_F(CustomerFiscalCodeTest, NoCodeEmptiesTheFieldAndNoProgramKeepsIt) {
  set_customer("ROSSI MARIO", "MARIO");
  program_leaves(std::nullopt);
  run_customer_command(*form, "Codice Fiscale");
  EXPECT_EQ(form->Fendrix1(8).input(), "");

  form->Fendrix1(8).set_input(kEarlierCode);
  driver.starter.stand_in = [](const ProgramStart&) { return StartOutcome{}; };
  expect_box(std::string(kFiscalCodeProgramMissing) + "/opt/tavrel/nerbal");
  run_customer_command(*form, "Codice Fiscale");
  EXPECT_EQ(form->Fendrix1(8).input(), kEarlierCode);
}

}  // namespace
}  // namespace tavrel::customers::testing
