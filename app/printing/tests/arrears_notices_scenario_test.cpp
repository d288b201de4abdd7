// The formal notices on the real engine and a demonstration site, prepared
// through the request mask's notices job as a person runs it: the customers
// in arrears printed to one script, which matches its golden one and which
// the real renderer makes a PDF of, each of them flagged, charged and given
// the event; and the same selection exported to the file of the date,
// leaving the database as it was when no event is given.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "app/customers/customer_services.h"
#include "app/testing/demo_site_fixture.h"
#include "app/printing/arrears_notices.h"
#include "app/printing/tests/hostile_names.h"
#include "app/printing/tests/script_files.h"
#include "app/requests/request_mask.h"
#include "app/testing/golden_file.h"
#include "platform/forms/list_box.h"
#include "renderer/tests/support/pdf_probe.h"
#include "platform/os/tests/beside_this_program.h"

namespace tavrel::printing {
namespace {

// "Con Mora" ticked, as the mask opens, at least two bills owed.
constexpr const char* kSelection = "$cursor=ExtDiff(,,2,,'16122026',$true,'16122026');";

// Each test fills the mask's fields, ticks or unticks the PDF row and calls SubPrint; the results
// are then read from the database in a second step and from the files in the site's Report folder.
class ArrearsNoticesScenario : public master_data::testing::DemoSiteTest {
 protected:
  void SetUp() override {
    DemoSiteTest::SetUp();
    services = std::make_unique<customers::CustomerServices>(
        customers::CustomerServices{site->bars, {site->data_folder(), ""}, {}});
    // The lambda reads the site and its state through the fixture when the job is run, not when it
    // is stored, so the fixture has to outlive the mask that calls it.
    services->arrears_notices = [this](const ArrearsNoticeRun& run) {
      PrepareArrearsNotices(app, services->site, site->state, run);
    };
    requests::add_request_mask_maker(site->state, *services);
    // The state is filled before the mask is made from it and opened; the order has to stay as it
    // is.
    site->state.ServerMode = 0;
    site->state.RequestCode = 17;
    mask = requests::make_request_mask(app, site->state, *services);
    records::OpenForm(*mask, true, "");
    app.run_until_idle();
  }
  void TearDown() override {
    // The mask goes first, while the services and the site state it was made from still exist.
    mask.reset();
    DemoSiteTest::TearDown();
  }

  // The customers in arrears as "id|position|name".
  std::vector<std::string> selected() {
    std::vector<std::string> found;
    for (const std::string& row : rows(kSelection)) {
      // Finds the second bar; the next statement cuts the row at the third. "12|345|ROSSI|9" gives
      // "12|345|ROSSI", and a row without a third bar is kept whole.
      const std::size_t second = row.find('|', row.find('|') + 1);
      found.push_back(row.substr(0, row.find('|', second + 1)));
    }
    return found;
  }
  void run(std::initializer_list<std::pair<int, const char*>> texts, std::size_t notices) {
    for (const auto& [field, text] : texts) mask->Fendrix1(field).set_input(text);
    // The question is announced before SubPrint raises it. Its text holds the number of notices,
    // so a run that selects another number of customers does not match.
    expect_box("Verranno preparate " + std::to_string(notices) + " diffide. Continuo ? ");
    mask->SubPrint();
    app.run_until_idle();
  }
  std::string report(const std::string& name) const { return site->data_folder() + "/Report/" + name; }

  std::unique_ptr<customers::CustomerServices> services;
  std::shared_ptr<requests::MaskSel> mask;
};

TEST_F(ArrearsNoticesScenario, TheCustomersInArrearsArePrintedFlaggedChargedAndGivenTheEvent) {
  // Read before the run, so the checks compare with the selection as it stood, whatever the run
  // then writes.
  const std::vector<std::string> customers = selected();
  ASSERT_GE(customers.size(), 2u);
  // Field 1 is the two bills of kSelection. Field 0 is the event, 18 the charge item, 16 and 17
  // the period and year: 4, 31, 6 and 2026 come back below as intev, morcod, morper and morann.
  run({{10, "16122026"}, {1, "2"}, {0, "4"}, {15, "77"}, {14, "16122026"}, {18, "31"}, {16, "6"}, {17, "2026"}},
      customers.size());

  for (const std::string& customer : customers) {
    SCOPED_TRACE(customer);
    const std::string id = customer.substr(0, customer.find('|'));
    // The text between the first two bars: with "12|345|ROSSI" the id has 2 characters, the second
    // bar stands at 6, and 6 - 2 - 1 = 3 characters from 3 on give "345".
    const std::string position = customer.substr(id.size() + 1, customer.find('|', id.size() + 1) - id.size() - 1);
    for (const std::string& flag : rows("select utflpres from ana__ute where utposiz == " + position + ";"))
      EXPECT_EQ(flag, "E") << "every version of the position";
    // The whole list of rows is compared, so a customer charged twice fails as well as one not
    // charged.
    EXPECT_EQ(rows("select morper, morann, morimp, moriva, mortip, morqta from mov__ror where morute == " + id +
                   " and morcod == 31;"),
              (std::vector<std::string>{"6|2026|5|2|M|1"}));
    EXPECT_EQ(count("mov__int", "intposiz == " + position + " and intev == 4 and intdata == '16122026'"), "1");
  }

  const std::string script = report("Di16122026.txt");
  // One start for all the customers: their notices share one script.
  ASSERT_EQ(driver.starter.started.size(), 1u);
  EXPECT_EQ(driver.starter.started.back().arguments.back(), script);
  // The script names files by the site's data folder; the placeholder keeps the golden file
  // independent of where that folder lies.
  const std::string actual = testing::script_with_site_placeholder(script, site->data_folder());
  tavrel::testing::expect_golden(actual, ::brenvox::testing::beside_this_program(TAVREL_NOTICES_GOLDEN), ::brenvox::testing::beside_this_program(TAVREL_NOTICES_ACTUAL));
  // Only the PDF checks need these tools. The database and the golden script have been checked by
  // now, so a skip here loses neither.
  if (testing::tool_missing("qpdf") || testing::tool_missing("pdftotext"))
    GTEST_SKIP() << "qpdf or pdftotext (poppler-utils) missing";
  const std::string pdf = testing::rendered_pdf(::brenvox::testing::beside_this_program(STAMPA_PROGRAM), script);
  EXPECT_TRUE(brenvox::testing::pdf_is_valid(pdf));
  EXPECT_EQ(brenvox::testing::pdf_page_count(pdf), int(customers.size()));
  const std::string text = brenvox::testing::pdf_text(pdf, 1);
  for (const char* shown : {"DIFFIDA E MESSA IN MORA", "16/12/2026", "Periodo"})
    EXPECT_NE(text.find(shown), std::string::npos) << shown << "\n" << text;
}

// Names holding control bytes: the printed notices have exactly the lines
// of the golden ones, and the export file is the one that the names with
// blanks in their places give.
TEST_F(ArrearsNoticesScenario, AControlByteInANameIsWrittenAsABlank) {
  // Gives every customer with a positive id the same name, through the checker's session and not
  // the mask's.
  const auto rename = [this](const std::string& name) {
    site->checker.TestoDal = testing::renaming(name, "iuteid > 0");
    ASSERT_EQ(site->checker.Send(), 0);
    ASSERT_EQ(site->checker.ExecStatement(), 0);
  };
  const std::vector<std::string> customers = selected();
  const testing::HostileName hostile = testing::hostile_names().back();
  const auto exported = [&](const std::string& name) {
    rename(name);
    // The tick is a toggle: this one sends the notices to the export file, the one after the run
    // puts the PDF back. Without the second, every other call would print instead, and so might
    // the print at the end of the test.
    mask->List1().person_tick(0);
    run({{10, "16122026"}, {1, "2"}, {18, "31"}, {16, "6"}, {17, "2026"}}, customers.size());
    mask->List1().person_tick(0);
    return testing::file_bytes(report("Im16122026.txt"));
  };
  for (const testing::HostileName& hostile_name : testing::hostile_names()) {
    SCOPED_TRACE(hostile_name.what);
    // Both runs write the same file of the date, so the bytes of the blanked name are taken before
    // the second run replaces them.
    const std::string expected = exported(testing::blanked(hostile_name.name));
    EXPECT_NE(expected.find(testing::printed_name(hostile_name.name)), std::string::npos) << "the name is exported";
    testing::expect_inert(exported(hostile_name.name), expected);
  }

  rename(hostile.name);
  run({{10, "16122026"}, {1, "2"}, {0, "4"}, {15, "77"}, {14, "16122026"}, {18, "31"}, {16, "6"}, {17, "2026"}},
      customers.size());
  const std::string script = testing::script_with_site_placeholder(report("Di16122026.txt"), site->data_folder());
  EXPECT_NE(script.find(testing::printed_name(hostile.name)), std::string::npos) << "the name is printed";
  // The script splits into the same lines for the renderer as for the print that wrote it, so no
  // byte of the name starts a line of its own.
  EXPECT_EQ(testing::renderer_lines(script), testing::written_lines(script));
  EXPECT_EQ(testing::written_lines(script).size(), testing::written_lines(testing::file_bytes(::brenvox::testing::beside_this_program(TAVREL_NOTICES_GOLDEN))).size());
}

TEST_F(ArrearsNoticesScenario, TheNoticesExportedWithoutAnEventLeaveTheDatabaseAsItWas) {
  const std::vector<std::string> customers = selected();
  ASSERT_FALSE(customers.empty());
  // Counted before the run, as the site may already hold such events, charges and flags.
  const std::string events = count("mov__int", "intev == 4"), charges = count("mov__ror", "morcod == 31");
  const std::string flagged = count("ana__ute", "utflpres == 'E'");
  mask->List1().person_tick(0);  // no PDF: the notices go to the export file
  run({{10, "16122026"}, {1, "2"}, {18, "31"}, {16, "6"}, {17, "2026"}}, customers.size());

  EXPECT_TRUE(driver.starter.started.empty());
  std::vector<std::string> notices;
  // Binary, so that the carriage return stays at the end of each line and the check for "#\r" can
  // see it.
  std::ifstream in(report("Im16122026.txt"), std::ios::binary);
  for (std::string line; std::getline(in, line);) {
    ASSERT_TRUE(line.ends_with("#\r")) << line;
    // The statement rows begin with "FIFES#" and do not match "FIF#", which leaves one entry per
    // notice.
    if (line.starts_with("FIF#")) notices.push_back(line);
  }
  ASSERT_EQ(notices.size(), customers.size());
  // Notice and customer are paired by index, so the export has to keep the selection's order as
  // well.
  for (std::size_t i = 0; i < customers.size(); ++i) {
    const std::string& customer = customers[i];
    const std::string name = customer.substr(customer.rfind('|') + 1);
    // The separators on both sides make the name match as a whole field, not as a part of a longer
    // one.
    EXPECT_NE(notices[i].find("#" + name + "#"), std::string::npos) << notices[i];
    EXPECT_NE(notices[i].find("#16/12/2026#"), std::string::npos) << notices[i];
  }
  EXPECT_EQ(count("mov__int", "intev == 4"), events);
  EXPECT_EQ(count("mov__ror", "morcod == 31"), charges);
  EXPECT_EQ(count("ana__ute", "utflpres == 'E'"), flagged);
}

}  // namespace
}  // namespace tavrel::printing
