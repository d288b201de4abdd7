// A customer's name that holds control bytes, read from the database or
// pasted into the customer form, through every kind of print: the script
// comes out byte for byte as it does for the same name with blanks in
// those places, so the renderer, which ends a line at any byte of code 13
// or less, reads exactly the lines that the print wrote and no command
// hidden in the name.
#include <gtest/gtest.h>

#include <string>

#include "app/printing/customer_card.h"
#include "app/printing/parametric_print.h"
#include "app/printing/print_templates.h"
#include "app/printing/tests/customer_print_fixture.h"
#include "app/printing/tests/documents_fixture.h"
#include "app/printing/tests/hostile_names.h"
#include "app/printing/tests/script_files.h"

namespace tavrel::printing::testing {
namespace {

class HostileNameDocuments : public CustomerDocuments {
 protected:
  // The customer's and the bill recipient's name.
  void name_customer(const std::string& name) {
    site->checker.TestoDal = renaming(name, "iuteid == " + std::to_string(kCustomerId));
    ASSERT_EQ(site->checker.Send(), 0);
    ASSERT_EQ(site->checker.ExecStatement(), 0);
  }
  std::string printed(const std::string& kind, std::int32_t id, const std::string& name) {
    name_customer(name);
    print(kind, id);
    return script_text(kind);
  }
};

TEST_F(HostileNameDocuments, EveryDocumentKindWritesTheNameAsText) {
  struct Kind {
    const char* name;
    std::int32_t id;
  };
  const Kind kinds[] = {{"Fattura", kNumberedBill}, {"Contratto", kCustomerId}, {"Esazione", kCustomerId},
                        {"Chiusura", kCustomerId}};
  for (const HostileName& hostile : hostile_names()) {
    for (const Kind& kind : kinds) {
      SCOPED_TRACE(std::string(kind.name) + ", " + hostile.what);
      const std::string expected = printed(kind.name, kind.id, blanked(hostile.name));
      EXPECT_NE(expected.find(printed_name(hostile.name)), std::string::npos) << "the name is printed";
      expect_inert(printed(kind.name, kind.id, hostile.name), expected);
    }
  }
}

class HostileNameOnTheForm : public CustomerPrintTest {
 protected:
  void SetUp() override {
    CustomerPrintTest::SetUp();
    std::string error;
    ASSERT_TRUE(install_parametric_templates(site->data_folder() + "/Parametriche", &error)) << error;
    find_customer("10020");
  }

 public:
  bool print_card() {
    PrintCustomerCard(app, services->site, *form);
    return true;
  }
  bool print_parametric() {
    return PrintParametric(app, services->site, *form, site->data_folder() + "/Parametriche/Utenti.txt");
  }
  // The script of the print with the name and the delivery name as pasted
  // into the form.
  std::string printed(bool (HostileNameOnTheForm::*print)(), const std::string& script, const std::string& name) {
    for (int field : {1, 31}) form->Fendrix1(field).set_text(name);
    EXPECT_TRUE((this->*print)());
    return file_bytes(site->data_folder() + "/Report/" + script);
  }
};

TEST_F(HostileNameOnTheForm, TheCardAndTheParametricPrintWriteTheNameAsText) {
  struct Kind {
    const char* name;
    std::string script;
    bool (HostileNameOnTheForm::*print)();
  };
  const Kind kinds[] = {
      {"customer card", "Ut.txt", &HostileNameOnTheForm::print_card},
      {"parametric", "Par" + std::to_string(site->state.OperatorCode) + ".txt", &HostileNameOnTheForm::print_parametric},
  };
  for (const HostileName& hostile : hostile_names()) {
    for (const Kind& kind : kinds) {
      SCOPED_TRACE(std::string(kind.name) + ", " + hostile.what);
      const std::string expected = printed(kind.print, kind.script, blanked(hostile.name));
      EXPECT_NE(expected.find(printed_name(hostile.name)), std::string::npos) << "the name is printed";
      expect_inert(printed(kind.print, kind.script, hostile.name), expected);
    }
  }
}

}  // namespace
}  // namespace tavrel::printing::testing
