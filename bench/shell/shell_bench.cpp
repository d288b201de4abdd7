// Start-up of the main program to a usable main window, headless, on the
// real engine and an in-process demonstration site (BENCH_SITE_CUSTOMERS
// generated customers with the hand-made extras, when set): the site found and its
// settings read, Main with the main window made and loaded, the login
// (answered by the person: operator, password, work area, OK) with its
// version check and its rights and password-rule selects, the splash, and
// the main window shown, whose first activation reads the company record.
// Beside it the same database work through the client API alone: the
// update-check login and version read, the operator's login into the work
// area, the rules, rights and company selects. The run ends with both
// figures and the shell's share.
#include <benchmark/benchmark.h>
#include <brenvox/cl.h>

#include <chrono>
#include <cstdio>
#include <memory>
#include <string>

#include "app/records/module_state.h"
#include "app/testing/demo_site.h"
#include "app/shell/main_window.h"
#include "app/shell/program_site.h"
#include "app/shell/startup.h"
#include "bench/served/dal_session.h"
#include "bench/served/iteration_times.h"
#include "bench/served/site_size.h"
#include "controls/querycontrol/client_api.h"
#include "platform/forms/application.h"
#include "platform/forms/headless/driver.h"
#include "platform/forms/text_box.h"

namespace {

namespace forms = brenvox::forms;
namespace shell = tavrel::shell;
using tavrel::records::testing::DemoSite;

constexpr double kLimitMs = 1000;

// The demonstration site, made once, with the operator's password current
// under the demo company's rules; the program finds it as it would at a
// start (the site's folder is in BRENVOX_DATA_DIR).
struct Site {
  Site() {
    std::string error;
    CLHandle h = 0;
    const bool dated =
        shell::find_program_site(&error) &&
        CLInit(&h, DemoSite::kHost, DemoSite::kOperator, DemoSite::kPassword, "") == 0 &&
        bench::run_dal(h, "open database Utenti;\nupdate utenti set pwultvar='01122026' where user == 'mario';\n"
                          "close database Utenti;")
            .has_value();
    if (h) CLEnd(h);
    if (!dated) {
      std::fprintf(stderr, "no site ready: %s\n", error.c_str());
      std::exit(1);
    }
  }
  DemoSite demo{tavrel::admin::DemoData{bench::site_customers(DemoSite::demo_data().customers), true}, {DemoSite::kArea}, dataserver::testing::LoginHash::as_made};
};

Site& site() {
  static Site s;
  return s;
}

// One start of the program with the person at the login.
struct Start {
  Start() {
    driver.attach(app);
    driver.on_modal("frmLogin", [this](forms::Form& login) {
      login.get<forms::TextBox>("txtUserName").set_text(DemoSite::kOperator);
      login.get<forms::TextBox>("txtPassword").set_text(DemoSite::kPassword);
      login.get<forms::TextBox>("txtArea").set_text(DemoSite::kArea);
      driver.click(login.get<forms::CommandButton>("cmdOK"));
    });
  }
  ~Start() {
    // The forms go before the module state they point at.
    if (shell::MainWindow* window = runner ? runner->main_window() : nullptr; window && window->loaded())
      app.unload(*window);
    app.run_until_idle();
  }
  // The start to a shown main window with the company record read.
  bool run() {
    std::string error;
    auto found = shell::find_program_site(&error);
    if (!found) return false;
    context = std::make_unique<shell::ShellContext>(
        shell::ShellContext{app, state, *found, {}, {}, tavrel::program_version(), {}, {}});
    runner = std::make_unique<shell::Shell>(*context, api);
    runner->Main();
    app.run_until_idle();
    const shell::MainWindow* window = runner->main_window();
    return window && window->visible() && !state.CompanyRecord.AziRs.empty() && driver.boxes.shown.empty();
  }

  tavrel::records::ModuleState state;
  forms::HeadlessDriver driver{forms::local_time(2026, 12, 16, 10, 0, 0), "/nonexistent"};
  forms::Application app{driver.services(), "Tavrel"};
  brenvox::corvinde::EngineClientApi api;
  std::unique_ptr<shell::ShellContext> context;
  std::unique_ptr<shell::Shell> runner;
};

void BM_StartUpToMainWindow(benchmark::State& state) {
  site();
  double first_ms = -1;
  for (auto _ : state) {
    Start start;
    const auto begin = std::chrono::steady_clock::now();
    const bool usable = start.run();
    const std::chrono::duration<double> took = std::chrono::steady_clock::now() - begin;
    if (!usable) state.SkipWithError("the main window did not become usable");
    if (first_ms < 0) first_ms = took.count() * 1e3;
    state.SetIterationTime(took.count());
  }
  state.counters["first_ms"] = first_ms;
}
BENCHMARK(BM_StartUpToMainWindow)->Unit(benchmark::kMillisecond)->UseManualTime();

// What the start-up asks of the database, through the client API alone.
constexpr const char* kVersionRead =
    "open database Utenti;\nselect Rmaj,Rmin,Rrev from funzioni where programma=='Tavrel' for extract;\n"
    "printall;\nclose database Utenti;";
constexpr const char* kLoginSelects =
    "open database AREA1;\nselect pwvalgg,pwminalf,pwminnum from ana__azi for extract;\nprintall;\n"
    "open database utenti;\n"
    "select Progamma,Area,Email,CodOp,pwultvar from utenti where user == \"mario\" for extract;\nprintall;\n"
    "close database Utenti;";
constexpr const char* kCompanySelect =
    "Select AziCd,AziRs,AziIn,azicp,azict,azipv,azitf,azipi,azicf,azicciia,azitribu,azir2,azifx,azime,"
    "azper,azic0,azic1,azic2,azic3,azic4,azis1,azis2,azis3,azira,azbol,azban,azall,"
    "azdep,azdpz,azpec,azfom,azcapsoc,azcaufat,azcaunot,azcauper,cod01,cod02,cod03,alfa01,alfa02,alfa03,alfa04,ggdop,"
    "ggdod,ggdrp,ggdrd,cod04,cod05,FlagA01,cod06 from ana__azi for extract;\nprintall;";

void BM_SameDatabaseWorkThroughClientApi(benchmark::State& state) {
  site();
  std::string error;
  const auto program_site = shell::find_program_site(&error);
  if (!program_site) state.SkipWithError("no site");
  for (auto _ : state) {
    CLHandle check = 0, session = 0;
    bool ok = CLInit(&check, DemoSite::kHost, program_site->update_check_user.c_str(),
                     program_site->update_check_password.c_str(), "") == 0 &&
              bench::run_dal(check, kVersionRead).has_value();
    if (check) CLEnd(check);
    ok = ok && CLInit(&session, DemoSite::kHost, DemoSite::kOperator, DemoSite::kPassword, "") == 0 &&
         bench::run_dal(session, kLoginSelects).has_value() && bench::run_dal(session, kCompanySelect).has_value();
    if (session) CLEnd(session);
    if (!ok) state.SkipWithError("a login or select failed");
  }
}
BENCHMARK(BM_SameDatabaseWorkThroughClientApi)->Unit(benchmark::kMillisecond)->UseRealTime();

void compare(const bench::IterationTimes& times) {
  const auto program = times.seconds("BM_StartUpToMainWindow");
  const auto raw = times.seconds("BM_SameDatabaseWorkThroughClientApi");
  if (!program || !raw) return;
  std::printf(
      "start-up to a usable main window: %.1f ms (limit %.0f ms); the same database work through the client API "
      "alone: %.1f ms; the shell's share: %.1f ms\n",
      *program * 1e3, kLimitMs, *raw * 1e3, (*program - *raw) * 1e3);
}

}  // namespace

int main(int argc, char** argv) { return bench::run_and_compare(argc, argv, compare); }
