// The print scripts of every kind of document against golden ones, byte for
// byte: a bill with its readings, grouped consumption rows, grouped and
// ungrouped lines and VAT table; a reprint, a first print confirmed and one
// cancelled; a credit note with its reference; a page break; the seventh
// VAT key; the three credit boxes; the contract, collection-change and
// closing documents with and without their options. A script that differs
// is written into the build folder.
#include <filesystem>
#include <fstream>
#include <string>

#include "app/printing/tests/documents_fixture.h"
#include "app/testing/golden_file.h"
#include "platform/os/tests/beside_this_program.h"

namespace tavrel::printing::testing {
namespace {

namespace fs = std::filesystem;

enum class Question { none, confirmed, cancelled };

TEST_F(CustomerDocuments, ScriptsMatchTheGoldenOnes) {
  struct Case {
    const char* golden;  // in golden/documents/
    const char* name;
    std::int32_t id;
    const char* option_line;  // appended to the shipped template
    Question question;
  };
  // In this order: the cancelled first print leaves the bill without a
  // number, so the confirmed one asks for the same number.
  const Case cases[] = {
      {"bill.txt", "Fattura", kBill, "EP1|1|0", Question::none},
      {"reprint.txt", "Fattura", kNumberedBill, "", Question::none},
      {"first_print_cancelled.txt", "Fattura", kNewBill, "", Question::cancelled},
      {"first_print_confirmed.txt", "Fattura", kNewBill, "", Question::confirmed},
      {"credit_note.txt", "Fattura", kCreditNote, "", Question::none},
      {"long_bill.txt", "Fattura", kLongBill, "EP1|1|0", Question::none},
      {"seven_vat_keys.txt", "Fattura", kSevenVatKeys, "", Question::none},
      {"credit_box_negative_total.txt", "Fattura", kNegativeTotal, "", Question::none},
      {"credit_box_credit.txt", "Fattura", kTotalWithCredit, "", Question::none},
      {"credit_box_debit.txt", "Fattura", kTotalWithDebit, "", Question::none},
      {"contract.txt", "Contratto", kCustomerId, "", Question::none},
      {"contract_without_receipt.txt", "Contratto", kCustomerId, "EP1|0", Question::none},
      {"contract_without_amounts.txt", "Contratto", kCustomerId, "EP0|1", Question::none},
      // These kinds have no option of their own: an option line changes nothing.
      {"collection_change.txt", "Esazione", kCustomerId, "", Question::none},
      {"collection_change.txt", "Esazione", kCustomerId, "EP1|1", Question::none},
      {"closing.txt", "Chiusura", kCustomerId, "", Question::none},
      {"closing.txt", "Chiusura", kCustomerId, "EP1|1", Question::none},
  };
  const fs::path goldens = ::brenvox::testing::beside_this_program(TAVREL_DOCUMENT_GOLDENS);
  const fs::path actuals = ::brenvox::testing::beside_this_program(TAVREL_DOCUMENT_ACTUALS);
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.golden) + (*c.option_line ? " with " : "") + c.option_line);
    use_template(c.name, c.option_line);
    if (c.question != Question::none)
      expect_box("Confermi emissione fattura42/Q del 16/12/2026 ?",
                 c.question == Question::confirmed ? brenvox::MsgAnswer::ok : brenvox::MsgAnswer::cancel);
    print(c.name, c.id);
    EXPECT_EQ(driver.boxes.pending(), 0u);
    const std::string actual = script_text(c.name);
    tavrel::testing::expect_golden(actual, goldens / c.golden, actuals / c.golden);
  }
  EXPECT_EQ(rows("select blnumfa, bldatem from testboll where blidpro = " + std::to_string(kNewBill) + ";"),
            std::vector<std::string>{"42|16/12/2026"});
}

}  // namespace
}  // namespace tavrel::printing::testing
