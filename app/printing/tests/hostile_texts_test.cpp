// A customer's name that holds control bytes, read from the database or
// pasted into the customer form, through every kind of print: the script
// comes out byte for byte as it does for the same name with blanks in
// those places, so the renderer, which ends a line at any byte of code 13
// or less, reads exactly the lines that the print wrote and no command
// hidden in the name.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/printing/customer_card.h"
#include "app/printing/parametric_print.h"
#include "app/printing/print_templates.h"
#include "app/printing/tests/customer_print_fixture.h"
#include "app/printing/tests/documents_fixture.h"
#include "app/printing/tests/script_files.h"
#include "controls/common/dal_literals.h"

namespace tavrel::printing::testing {
namespace {

struct HostileName {
  const char* what;
  std::string name;
};

// Every control byte but NUL, and a name that would include another file as
// commands and print the rest in white; each within the name column's 50.
std::vector<HostileName> hostile_names() {
  std::string every_control = "VERDI";
  for (int c = 1; c < 0x20; ++c) every_control += char(c);
  every_control += "\x7F" "GIOVANNI";
  return {{"every control byte", every_control},
          {"an included file and white ink", "VERDI\tFT/etc/passwd\x0BRB 1\rGIOVANNI\n|90"}};
}

// The name as the script must show it: each control byte a blank.
std::string blanked(std::string name) {
  for (char& c : name)
    if (static_cast<unsigned char>(c) < 0x20 || c == '\x7F') c = ' ';
  return name;
}

// A piece of the name that no fixture's own name holds, as the script
// shows it.
std::string printed_name(const std::string& name) { return blanked(name.substr(name.find("GIOVANNI") - 4, 12)); }

// The lines of a script as the renderer reads them (a line ends at any byte
// of code 13 or less) and as the writer wrote them (each ended by CR LF).
std::vector<std::string> renderer_lines(const std::string& script) {
  std::vector<std::string> lines;
  std::string line;
  for (std::size_t i = 0; i < script.size(); ++i) {
    if (static_cast<unsigned char>(script[i]) > 13) {
      line += script[i];
      continue;
    }
    lines.push_back(line);
    line.clear();
    if (script[i] == '\r' && i + 1 < script.size() && script[i + 1] == '\n') ++i;
  }
  if (!line.empty()) lines.push_back(line);
  return lines;
}
std::vector<std::string> written_lines(const std::string& script) {
  std::vector<std::string> lines;
  for (std::size_t at = 0; at < script.size();) {
    std::size_t end = script.find("\r\n", at);
    if (end == std::string::npos) end = script.size();
    lines.push_back(script.substr(at, end - at));
    at = end + 2;
  }
  return lines;
}

// The script printed with the hostile name against the one printed with the
// blanked name: the same bytes, and the renderer's lines are the writer's.
void expect_inert(const std::string& hostile_script, const std::string& blanked_script) {
  EXPECT_EQ(renderer_lines(hostile_script), written_lines(hostile_script));
  EXPECT_EQ(hostile_script, blanked_script);
}

class HostileNameDocuments : public CustomerDocuments {
 protected:
  // The customer's and the bill recipient's name.
  void name_customer(const std::string& name) {
    const std::string literal = brenvox::controls::quoted_text_literal(name);
    site->checker.TestoDal = "update ana__ute set ututent = " + literal + ", reutent = " + literal +
                             " where iuteid == " + std::to_string(kCustomerId) + ";";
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
