// Queued jobs on the real engine and a demonstration site: the mask opened
// as its menu item opens it, the period entered, the run button pressed, the
// confirmation answered, and the request row read back from its queue.
// The fields take their texts as their Input, so the rows do not depend on
// where a job's layout places them.
#include <gtest/gtest.h>

#include <initializer_list>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "app/testing/demo_site_fixture.h"
#include "app/records/open_form.h"
#include "app/requests/request_jobs.h"
#include "app/requests/request_mask.h"

namespace tavrel::requests {
namespace {

constexpr const char* kConfirmation = "Richiesta eseguita";
constexpr const char* kRowColumns =
    "RicData, RicStat, RicCod, RicMese, RicAnno, RicCat, RicStr, RicGiro, RicFat, RicMez, RicNota, User, Datagg, "
    "Ricol1, RicEmail, RicSelect";

class QueuedRequestScenario : public master_data::testing::DemoSiteTest {
 protected:
  void SetUp() override {
    DemoSiteTest::SetUp();
    site->state.UserEmail = "mario@acqua.example";
    site->state.OperatorCode = 4;
    services = std::make_unique<customers::CustomerServices>(
        customers::CustomerServices{site->bars, {site->data_folder(), "", {}}, {}});
  }
  // The masks go before the site whose state they refer to.
  void TearDown() override {
    site->state.CallerForm = nullptr;
    masks.clear();
    DemoSiteTest::TearDown();
  }

  // Opens the queued job as its menu item does.
  MaskSel& open_queued_job(int code) {
    site->state.ServerMode = -1;
    site->state.RequestCode = std::int16_t(code);
    auto mask = make_request_mask(app, site->state, *services);
    records::OpenForm(*mask, true, "");
    app.run_until_idle();
    masks.push_back(mask);
    return *mask;
  }
  // The run button, its confirmation answered when one is expected.
  void run(MaskSel& mask, bool confirmed = true) {
    if (confirmed) expect_box(kConfirmation);
    mask.SubPrint();
    app.run_until_idle();
    EXPECT_EQ(driver.boxes.pending(), 0u);
  }
  // Each text as the field's Input, checked by the field as when typed.
  static void enter(MaskSel& mask, std::initializer_list<std::pair<int, const char*>> texts) {
    for (const auto& [field, text] : texts) mask.Fendrix1(field).set_input(text);
  }
  std::vector<std::string> queued_rows(const std::string& table) {
    return rows(std::string("select ") + kRowColumns + " from " + table + " order by RicNum;");
  }

  std::unique_ptr<customers::CustomerServices> services;
  std::vector<std::shared_ptr<MaskSel>> masks;
};

// The bills list: the period, the note (its quote kept), the interval and
// the kind of bills ticked go into the row; a second press queues it again.
TEST_F(QueuedRequestScenario, TheBillsListIsQueuedWithItsPeriodAndKind) {
  MaskSel& mask = open_queued_job(3);
  enter(mask, {{0, "3"}, {1, "2026"}, {6, "SOLO L'ESTATE"}, {12, "01052025"}, {13, "30062025"}});
  // The row takes the place of the ticked kind, not of the entry last
  // clicked.
  brenvox::forms::ListBox& kinds = mask.List2();
  ASSERT_EQ(kinds.list(2), "Da Stampare");
  kinds.person_tick(2);
  kinds.set_list_index(5);
  run(mask);
  const std::string row = "16/12/2026|N|3|3|2026|||0|||SOLO L'ESTATE|" + site->control.User +
                          "|16/12/2026|2|mario@acqua.example|0105202530062025";
  EXPECT_EQ(queued_rows("Richieste"), std::vector<std::string>{row});
  EXPECT_EQ(count("Elabora", "RicCod = 3"), "0");

  run(mask);
  EXPECT_EQ(queued_rows("Richieste"), (std::vector<std::string>{row, row})) << "the mask keeps its values";
}

// The due-date change is a bulk job: its row goes to Elabora, its first
// date left empty keeps its eight places.
TEST_F(QueuedRequestScenario, TheDueDateChangeIsQueuedForTheBulkService) {
  MaskSel& mask = open_queued_job(13);
  enter(mask, {{0, "4"}, {1, "2025"}, {6, "SCADENZE"}, {11, "31082025"}, {12, "15092025"}});
  run(mask);
  EXPECT_EQ(queued_rows("Elabora"),
            std::vector<std::string>{"16/12/2026|N|13|4|2025|||0|||SCADENZE|" + site->control.User +
                                     "|16/12/2026|0|mario@acqua.example|        3108202515092025"});
  EXPECT_EQ(count("Richieste", "RicCod = 13"), "0");
}

// The bills list with only its last date, typed with a two-digit year: the
// empty first date keeps its place and the year is of this century.
TEST_F(QueuedRequestScenario, TheListsDatesKeepTheirPlaces) {
  MaskSel& mask = open_queued_job(3);
  fill(mask, {{0, "3"}, {1, "2026"}, {13, "300626"}});
  EXPECT_EQ(mask.Fendrix1(13).text(), "30/06/2026");
  run(mask);
  EXPECT_EQ(rows("select RicSelect from Richieste;"), std::vector<std::string>{std::string(8, ' ') + "30062026"});
}

// The tax-registry file: the customer state and payment channel letters
// land in the row as text.
TEST_F(QueuedRequestScenario, TheTaxRegistryFileKeepsItsLetters) {
  MaskSel& mask = open_queued_job(21);
  enter(mask, {{4, "F"}, {5, "B"}});
  run(mask);
  EXPECT_EQ(rows("select RicCod, RicStr, RicGiro, RicFat, RicMez from Richieste;"),
            std::vector<std::string>{"21|F|B|F|B"});
}

// A row the engine refuses is not confirmed: the query control shows why.
TEST_F(QueuedRequestScenario, ARefusedRowShowsTheEnginesErrorInsteadOfTheConfirmation) {
  MaskSel& mask = open_queued_job(3);
  // No category has a code this large; the row's column cannot hold it.
  enter(mask, {{0, "3"}, {2, "99999"}});
  // The query control's box, titled with the program's name, with the
  // engine's text ("Data type size overflow in conversion"), and no
  // confirmation after it.
  brenvox::forms::ExpectedBox refusal;
  refusal.title = "Tavrel";
  refusal.text_within = true;
  driver.boxes.expect(std::move(refusal));
  run(mask, false);
  EXPECT_EQ(count("Richieste", "1 = 1"), "0");
}

TEST_F(QueuedRequestScenario, AnEmptyMandatoryFieldQueuesNothing) {
  MaskSel& mask = open_queued_job(12);
  mask.Fendrix1(0).set_obbligatorio(true);
  enter(mask, {{1, "2025"}});
  // The message names the field by its tooltip, whatever the layout gives it.
  brenvox::forms::ExpectedBox refusal;
  refusal.text = "E' obbligatorio riempire il campo ";
  refusal.text_within = true;
  driver.boxes.expect(std::move(refusal));
  run(mask, false);
  EXPECT_EQ(mask.focused(), &mask.Fendrix1(0));
  EXPECT_EQ(count("Elabora", "1 = 1"), "0");
}

// Every queued job of the menu on the demonstration site as it comes, with
// the period of October 2026 where a job has one, and 31/10/2026 or a
// code of 1 in every other field it asks for:
// each row is taken and confirmed, and no request number is given twice.
TEST_F(QueuedRequestScenario, EveryQueuedJobOfTheDemonstrationSiteIsTakenOnce) {
  std::vector<int> codes;
  for (const RequestJob& job : request_jobs())
    if (job.key.queued) codes.push_back(job.key.code);
  ASSERT_FALSE(codes.empty());
  for (const int code : codes) {
    SCOPED_TRACE(code);
    MaskSel& mask = open_queued_job(code);
    for (int field = 0; field < kFieldCount; ++field) {
      auto& box = mask.Fendrix1(field);
      if (!box.visible()) continue;
      const bool number = box.tipo() == brenvox::fendrix::kind::kNumber;
      if (number && field == 0) box.set_input("10");
      else if (number && field == 1) box.set_input("2026");
      else if (box.obbligatorio()) box.set_input(box.tipo() == brenvox::fendrix::kind::kDate ? "31102026" : "1");
    }
    run(mask);
  }
  std::size_t queued = 0;
  for (const char* table : {"Richieste", "Elabora"}) {
    const std::string numbers = row(std::string("select count(*), count(distinct RicNum) from ") + table + ";");
    const std::string all = numbers.substr(0, numbers.find('|'));
    EXPECT_EQ(numbers, all + "|" + all) << table << ": a request number given twice";
    queued += std::stoul(all);
  }
  EXPECT_EQ(queued, codes.size()) << "one row a job";
}

}  // namespace
}  // namespace tavrel::requests
