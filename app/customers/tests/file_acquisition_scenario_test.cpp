// The file acquisition on the real engine and a demonstration site: a
// payments file of the documented kind "EX" written beside the test,
// chosen in the file dialog and posted by Incassi from the start button;
// the bills it pays are settled in the database, the record of another
// municipality is not taken, and "Visualizza Risultati" shows the notices
// file the procedure left beside the payments file.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <unistd.h>
#include <vector>

#include "app/customers/customer_form.h"
#include "app/customers/file_acquisition.h"
#include "app/testing/demo_site_fixture.h"
#include "platform/forms/rich_text_box.h"

namespace tavrel::customers {
namespace {

// Customer 6 of the demonstration data leaves its last bills open.
constexpr const char* kAcquiredOpenBills =
    "select blposiz, blidpro, bltotbo from testboll where blidute = 6 and bldatpa is null order by blidpro;";

std::vector<std::string> fields_of(const std::string& row) {
  std::vector<std::string> fields;
  std::size_t start = 0;
  for (std::size_t bar; (bar = row.find('|', start)) != std::string::npos; start = bar + 1)
    fields.push_back(row.substr(start, bar - start));
  fields.push_back(row.substr(start));
  return fields;
}

// An amount as the payments file writes it: "." before the cents.
std::string file_amount(std::string shown) {
  std::erase(shown, '.');
  std::replace(shown.begin(), shown.end(), ',', '.');
  return shown;
}

class FileAcquisitionScenario : public master_data::testing::DemoSiteTest {
 protected:
  void SetUp() override {
    DemoSiteTest::SetUp();
    services = std::make_unique<CustomerServices>(CustomerServices{site->bars, {site->data_folder(), "", {}}, {}});
    add_customer_form_makers(site->state, *services);
    // The demonstration company: BancoPosta reason 6, municipality 1.
    site->state.CompanyRecord.cod04 = 6;
    site->state.CompanyRecord.cod05 = 1;
    folder = std::filesystem::temp_directory_path() / ("acquisition_scenario_" + std::to_string(::getpid()));
    std::filesystem::create_directories(folder);
  }
  void TearDown() override {
    form.reset();
    DemoSiteTest::TearDown();
    std::filesystem::remove_all(folder);
  }
  // The menu's way: the job in RequestCode, then a new form shown.
  records::DataForm& open_acquisition(AcquisitionMode mode) {
    site->state.RequestCode = std::int16_t(mode);
    form = site->state.data_form_makers.at(kFileAcquisitionName)(app, site->state);
    app.show(*form);
    app.run_until_idle();
    return *form;
  }

  std::unique_ptr<CustomerServices> services;
  std::shared_ptr<records::DataForm> form;
  std::filesystem::path folder;
};

TEST_F(FileAcquisitionScenario, APaymentsFileSettlesTheBillsItPays) {
  const std::vector<std::string> open = rows(kAcquiredOpenBills);
  ASSERT_GE(open.size(), 2u);
  const std::vector<std::string> first = fields_of(open[0]), second = fields_of(open[1]);

  const std::string payments = (folder / "bancoposta.txt").string();
  {
    std::ofstream file(payments, std::ios::binary);
    file << "1;" << first[0] << ";" << first[1] << ";" << file_amount(first[2]) << ";14122026;15122026\r\n";
    file << "1 ; " << second[0] << " ; " << second[1] << " ; " << file_amount(second[2]) << " ; 14122026 ; 15122026\r\n";
    file << "9;" << second[0] << ";0;10.00;14122026;15122026\r\n";
  }
  driver.dialogs.answers.push_back(payments);
  records::DataForm& acquisition = open_acquisition(AcquisitionMode::payments);
  ASSERT_EQ(driver.dialogs.asked.size(), 1u);
  EXPECT_EQ(driver.dialogs.asked[0].initial_folder, site->data_folder());

  // The run says that it finished.
  expect_box("Acquisizione incassi terminata.");
  app.click(acquisition.get<brenvox::forms::CommandButton>("Command1", 0));
  app.run_until_idle();
  EXPECT_EQ(rows("select bldatpa from testboll where blidpro in (" + first[1] + ", " + second[1] +
                 ") order by blidpro;"),
            (std::vector<std::string>{"14/12/2026", "14/12/2026"}));
  EXPECT_EQ(site->control.Tipo, 0);

  app.click(acquisition.get<brenvox::forms::CommandButton>("Command1", 1));
  app.run_until_idle();
  const std::string shown = acquisition.get<brenvox::forms::RichTextBox>("RichTextBox1").text();
  EXPECT_TRUE(shown.starts_with("Riga 3: ")) << shown;
  EXPECT_NE(shown.find("9;" + second[0]), std::string::npos) << shown;
}

}  // namespace
}  // namespace tavrel::customers
