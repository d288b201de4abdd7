// The prints of the demonstration site as a new user makes them, the
// company's row read as the main window reads it at login: every bill of
// customers 10001 to 10010 (one of each kind of payer and category), and
// each one's customer card, contract, collection change and closing. No
// line of a script leaves its text empty (the bills' "Rilevata" column once
// did), no two bills carry one invoice number of a series and year, and
// no print stops with a message.
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "app/printing/customer_card.h"
#include "app/printing/document_print.h"
#include "app/printing/tests/customer_print_fixture.h"
#include "app/printing/tests/script_files.h"
#include "app/printing/tests/script_lines.h"
#include "app/shell/company_record_reader.h"

namespace tavrel::printing {
namespace {

// The places of a kind of print ("PT x|y" of its text lines), each with
// whether any print of the kind wrote a text there: a place that no
// customer fills is a column the demonstration data leaves empty.
using Places = std::map<std::string, bool>;

void note_places(const std::string& script, Places& places) {
  for (const std::string& line : testing::written_lines(script)) {
    if (line.rfind("PT ", 0) != 0) continue;
    const std::size_t bar = line.find('|', line.find('|') + 1);
    if (bar == std::string::npos) continue;
    places[line.substr(0, bar)] |= line.find_first_not_of(' ', bar + 1) != std::string::npos;
  }
}

// The line after "Fattura numero": the invoice's number and series.
std::string invoice_number(const std::string& script) {
  const std::vector<std::string> lines = testing::written_lines(script);
  for (std::size_t i = 0; i + 1 < lines.size(); ++i)
    if (lines[i].ends_with("|Fattura numero")) return lines[i + 1].substr(lines[i + 1].rfind('|') + 1);
  return "";
}

class DemoPrints : public testing::CustomerPrintTest {
 protected:
  void SetUp() override {
    CustomerPrintTest::SetUp();
    shell::read_company_record(site->control, site->state.CompanyRecord);
    app.run_until_idle();
    site->state.OperatorCode = 3;
  }
  std::string script(const std::string& name) const {
    return testing::file_bytes(site->data_folder() + "/Report/" + name + ".txt");
  }
  void note(const std::string& kind, const std::string& text) {
    EXPECT_NE(text, "") << kind << " wrote no script";
    note_places(text, places[kind]);
  }
  std::map<std::string, Places> places;
};

TEST_F(DemoPrints, EveryPrintOfTenCustomersFillsItsColumnsAndNumbersEachBillOnce) {
  std::map<std::string, std::string> bill_of_number;
  for (int i = 1; i <= 10; ++i) {
    const std::string position = std::to_string(10000 + i), id = std::to_string(i);
    SCOPED_TRACE("customer " + position);
    find_customer(position);
    PrintCustomerCard(app, services->site, *form);
    app.run_until_idle();
    note("customer card", script("Ut"));
    for (const char* kind : {"Contratto", "Esazione", "Chiusura"}) {
      PrintDocument(app, services->site, site->state, kind, i);
      app.run_until_idle();
      note(kind, script(std::string(kind).substr(0, 2)));
    }
    for (const std::string& bill : rows("select blidpro from testboll where blidute = " + id + " order by blidpro;")) {
      PrintDocument(app, services->site, site->state, "Fattura", std::stoi(bill));
      app.run_until_idle();
      const std::string text = script("Fa");
      note("bill", text);
      const std::string number = invoice_number(text);
      const std::string year = rows("select bl_anno from testboll where blidpro = " + bill + ";").at(0);
      EXPECT_NE(number, "") << "bill " << bill << " printed no number";
      const auto [first, added] = bill_of_number.emplace(year + " " + number, bill);
      EXPECT_TRUE(added) << "bills " << first->second << " and " << bill << " both read invoice " << number
                         << " of " << year;
    }
  }
  EXPECT_EQ(bill_of_number.size(), 60u) << "six bills each";
  for (const auto& [kind, filled] : places)
    for (const auto& [place, written] : filled)
      EXPECT_TRUE(written) << kind << ": no customer fills '" << place << "|'";
}

}  // namespace
}  // namespace tavrel::printing
