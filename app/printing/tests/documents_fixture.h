// The documents of one customer printed end to end on the real engine: a
// demonstration site with the shipped templates and the rows of
// golden/documents/fixture.dal, the company's record as the main window
// reads it at login, and the script that a print writes, read back with
// the site's folder replaced by "<SITE>".
#pragma once

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <map>
#include <string>

#include "app/testing/demo_site_fixture.h"
#include "app/printing/document_print.h"
#include "platform/os/tests/beside_this_program.h"

namespace tavrel::printing::testing {

inline std::string bytes_of(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

// The fixture's customer and bills.
inline constexpr std::int32_t kCustomerId = 950001;
inline constexpr std::int32_t kBill = 950101;
inline constexpr std::int32_t kNumberedBill = 950102;
inline constexpr std::int32_t kNewBill = 950103;
inline constexpr std::int32_t kCreditNote = 950104;
inline constexpr std::int32_t kLongBill = 950105;
inline constexpr std::int32_t kSevenVatKeys = 950106;
inline constexpr std::int32_t kNegativeTotal = 950107;
inline constexpr std::int32_t kTotalWithCredit = 950108;
inline constexpr std::int32_t kTotalWithDebit = 950109;

class CustomerDocuments : public master_data::testing::DemoSiteTest {
 protected:
  void SetUp() override {
    DemoSiteTest::SetUp();
    print_site = {site->data_folder(), "/opt/tavrel", {}};
    report = site->data_folder() + "/Report";
    for (const char* name : {"Fattura", "Contratto", "Esazione", "Chiusura"})
      shipped[name] = bytes_of(report + "/" + name + ".txt");
    records::CompanyFields& company = site->state.CompanyRecord;
    company.AziRs = "ACQUE DEL SEBINO SPA";
    company.AziIn = "VIA ROMA 1";
    company.azicp = "25050";
    company.azict = "PROVAGLIO D'ISEO";
    company.azipv = "BS";
    company.azipi = "01234567890";
    company.azitf = "030 9830000";
    company.azifx = "030 9830001";
    company.azime = "info@acquesebino.it";
    company.azcaufat = 1;
    company.azcaunot = 2;
    company.azcauper = 3;
    company.alfa02 = "P";
    company.alfa03 = "R";
    company.alfa04 = "I";
    site->state.OperatorCode = 3;
    site->checker.TestoDal = bytes_of(::brenvox::testing::beside_this_program(TAVREL_DOCUMENTS_FIXTURE));
    ASSERT_EQ(site->checker.Send(), 0);
    ASSERT_EQ(site->checker.ExecStatement(), 0);
  }

  // The shipped template of the kind, with the option line appended when
  // there is one.
  void use_template(const std::string& name, const std::string& option_line) {
    std::ofstream(report + "/" + name + ".txt", std::ios::binary)
        << shipped.at(name) << (option_line.empty() ? "" : option_line + "\r\n");
  }
  void print(const std::string& name, std::int32_t id) {
    PrintDocument(app, print_site, site->state, name, id);
    app.run_until_idle();
  }
  // The script of the kind, named after its first two letters.
  std::string script_path(const std::string& name) const { return report + "/" + name.substr(0, 2) + ".txt"; }
  std::string script_text(const std::string& name) const {
    std::string text = bytes_of(script_path(name));
    const std::string folder = site->data_folder();
    for (std::size_t at; (at = text.find(folder)) != std::string::npos;) text.replace(at, folder.size(), "<SITE>");
    return text;
  }

  PrintSite print_site;
  std::string report;
  std::map<std::string, std::string> shipped;
};

}  // namespace tavrel::printing::testing
