// The master-data forms on the real engine: a fresh demonstration site
// (records::testing::DemoSite) served in-process, the module state with the
// master forms' makers and recorded bars, a query control logged into the
// work area, and a second session that reads the rows back. DemoSite serves
// any backend; DemoSiteTest runs it headless, with the steps a scenario
// takes as a person would (fill, search, save) and the rows read back.
#pragma once

#include <gtest/gtest.h>

#include <initializer_list>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "app/forms/master_data_form.h"
#include "app/forms/testing/recording_bars.h"
#include "app/records/module_state.h"
#include "app/records/open_form.h"
#include "app/records/save_record.h"
#include "app/records/search_records.h"
#include "app/records/selection_list.h"
#include "app/testing/demo_site.h"
#include "controls/querycontrol/query_control.h"
#include "platform/forms/application.h"
#include "platform/forms/headless/driver.h"
#include "platform/forms/keys.h"

namespace tavrel::master_data::testing {

// CHAR columns come back padded to their width.
inline std::string trimmed(std::string text) {
  text.erase(text.find_last_not_of(' ') + 1);
  return text;
}

class DemoSite {
 public:
  DemoSite(brenvox::forms::Application& app, brenvox::forms::Form& main_window) : app_(app) {
    state.MainWindow = &main_window;
    state.Corvinde1 = &control;
    state.ResultRows.dimension(50);
    add_master_form_makers(state, bars);
    for (brenvox::corvinde::QueryControl* session : {&control, &checker}) {
      session->Host = records::testing::DemoSite::kHost;
      session->User = records::testing::DemoSite::kOperator;
      session->Passwd = records::testing::DemoSite::kPassword;
      session->Database = records::testing::DemoSite::kArea;
      connected_ = connected_ && session->Connessione() == 0;
    }
    checker.Tipo = 1;
  }
  ~DemoSite() {
    // The forms go before the module state they point at.
    for (const auto& form : std::vector(app_.forms()))
      if (form.get() != state.MainWindow && form->loaded()) app_.unload(*form);
    app_.run_until_idle();
    for (brenvox::corvinde::QueryControl* session : {&control, &checker}) {
      if (session->connected()) session->Disconnessione();
    }
  }

  bool connected() const { return connected_; }
  // The site's data folder, where its "Report" folder is.
  std::string data_folder() const { return site_.data_folder(); }
  // Opens the form as the main menu does: a new instance, cleared unless
  // the menu keeps what the form shows.
  std::shared_ptr<records::DataForm> open(const std::string& name, bool clear = true) {
    auto form = state.data_form_makers.at(name)(app_, state);
    records::OpenForm(*form, clear, "");
    app_.run_until_idle();
    return form;
  }
  // The rows a query finds, read by the second session, each row's values
  // as the engine's text joined by "|".
  std::vector<std::string> rows(const std::string& select) {
    checker.TestoDal = select;
    std::vector<std::string> out;
    // Exec answers 1 when the last value it read was a NULL.
    if (checker.Send() != 0) return {"(failed)"};
    if (const std::int16_t ran = checker.Exec(); ran != 0 && ran != 1) return {"(failed)"};
    for (std::int32_t r = 1; r <= checker.Righe; ++r) {
      std::string row;
      for (std::int32_t c = 1; c <= checker.Colonne; ++c) {
        row += (c > 1 ? "|" : "") + trimmed(brenvox::controls::display_text(checker.Dati(r, c)));
      }
      out.push_back(row);
    }
    return out;
  }

 private:
  brenvox::forms::Application& app_;
  records::testing::DemoSite site_{records::testing::DemoSite::demo_data()};
  bool connected_ = true;

 public:
  brenvox::corvinde::EngineClientApi api;
  brenvox::corvinde::QueryResults results, checker_results;
  brenvox::corvinde::QueryControl control{app_, api, results};
  brenvox::corvinde::QueryControl checker{app_, api, checker_results};
  records::ModuleState state;
  RecordingBars bars;
};

class DemoSiteTest : public ::testing::Test {
 protected:
  void SetUp() override {
    driver.attach(app);
    main_window = app.create<brenvox::forms::Form>("frmMain", brenvox::forms::FormKind::mdi_main);
    app.show(*main_window);
    site = std::make_unique<DemoSite>(app, *main_window);
    ASSERT_TRUE(site->connected());
  }
  void TearDown() override {
    EXPECT_EQ(driver.boxes.pending(), 0u) << "expected message boxes not shown";
    site.reset();
  }

  void expect_box(std::string text, brenvox::MsgAnswer answer = brenvox::MsgAnswer::ok) {
    brenvox::forms::ExpectedBox box;
    box.text = std::move(text);
    box.answer = answer;
    driver.boxes.expect(std::move(box));
  }
  std::shared_ptr<records::DataForm> open(const std::string& name, bool clear = true) {
    return site->open(name, clear);
  }
  std::vector<std::string> rows(const std::string& select) { return site->rows(select); }
  // Types the pattern into the field and searches; with `count` rows the
  // engine asks first and the pick list offers them, and `row` is picked.
  void search(records::DataForm& form, int field, const std::string& pattern, int count, int row) {
    records::ClearForm(form);
    driver.type_into(form.Fendrix1(field), pattern);
    driver.press(brenvox::forms::vk::kTab);
    if (count > 1) {
      expect_box("Selezionati " + std::to_string(count) + " records. Continuo ?", brenvox::MsgAnswer::yes);
      driver.on_modal("Selezione", [this, count, row](brenvox::forms::Form& window) {
        auto& list = static_cast<records::SelectionList&>(window);
        EXPECT_EQ(list.Grid1().rows(), count + 1);
        const auto [x, y] = list.Grid1().cell_origin(row, 1);
        driver.double_click(list.Grid1(), x + 10, y + 10);
      });
    }
    records::SearchRecords(form, true, true);
    EXPECT_EQ(driver.boxes.pending(), 0u);
  }
  // Types each text into its field and leaves the field with Tab.
  void fill(records::DataForm& form, std::initializer_list<std::pair<int, const char*>> texts) {
    for (const auto& [field, text] : texts) {
      driver.type_into(form.Fendrix1(field), text);
      driver.press(brenvox::forms::vk::kTab);
    }
  }
  // Salva: the engine's question, answered OK, then the record reloaded;
  // `missing` names the empty mandatory fields the engine warns about.
  void save(records::DataForm& form, const std::string& missing = "") {
    expect_box("Aggiorno " + form.name() + " ?", brenvox::MsgAnswer::ok);
    if (!missing.empty()) expect_box("I campi" + missing + " sono obbligatori. Continuo ?", brenvox::MsgAnswer::ok);
    EXPECT_EQ(records::SaveRecord(form, false, false), records::SaveOutcome::saved);
    EXPECT_EQ(driver.boxes.pending(), 0u);
  }
  // The one row a query finds, its values joined by "|".
  std::string row(const std::string& select) {
    const auto found = rows(select);
    return found.size() == 1 ? found[0] : "(" + std::to_string(found.size()) + " rows)";
  }
  std::string shown(records::DataForm& form, int field) { return trimmed(form.Fendrix1(field).text()); }
  std::string count(const std::string& table, const std::string& where) {
    return row("select count(*) from " + table + " where " + where + ";");
  }

  brenvox::forms::HeadlessDriver driver{brenvox::forms::local_time(2026, 12, 16, 10, 0, 0), "/nonexistent"};
  brenvox::forms::Application app{driver.services(), "Tavrel"};
  std::shared_ptr<brenvox::forms::Form> main_window;
  std::unique_ptr<DemoSite> site;
};

}  // namespace tavrel::master_data::testing
