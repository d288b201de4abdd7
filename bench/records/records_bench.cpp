// The record search at its size: a work area with 10,000 streets, of which
// a name pattern matches 50. One benchmark runs the streets form's search
// through the engine as the program does (the selection, the question
// before several rows, the pick list filled and each row decoded, the list
// closed); beside it the very same selection read through the client API
// alone. In-process, on a site made at start (with BENCH_SITE_CUSTOMERS
// generated customers when set); the run ends with both
// figures and the engine's share.
#include <benchmark/benchmark.h>
#include <brenvox/cl.h>

#include <chrono>
#include <cstdio>
#include <memory>
#include <string>

#include "app/records/data_form.h"
#include "app/records/open_form.h"
#include "app/records/search_records.h"
#include "app/records/selection_list.h"
#include "app/testing/demo_site.h"
#include "app/testing/headless_program.h"
#include "bench/served/dal_session.h"
#include "bench/served/iteration_times.h"
#include "bench/served/site_size.h"
#include "controls/querycontrol/query_control.h"
#include "platform/forms/headless/driver.h"

namespace {

using tavrel::records::testing::DemoSite;
namespace forms = brenvox::forms;
namespace records = tavrel::records;

constexpr int kStreets = 10000;
constexpr int kMatching = 50;
constexpr const char* kPattern = "VIA DEI PINI%";
// What the streets form sends for that pattern in its name field.
constexpr const char* kSelect =
    "Select All ANA__STR.STCODIC,ANA__STR.STDESCR,ANA__STR.STCODCO,ANA__STR.ST__CAP,ANA__STR.STFOGNA,User,DatAgg from "
    "ANA__STR where  ANA__STR.STDESCR LIKE 'VIA DEI PINI%' for extract;";

// Every 200th street is a "VIA DEI PINI"; the streets lie in the three
// municipalities of the demonstration data.
constexpr const char* kFill = R"(delete ana__str;
integer i;
varchar name, town;
for (i = 1; i <= 10000; i++) {
  name = 'VIA ROSSI ' + varchar(i);
  if i % 200 == 0 name = 'VIA DEI PINI ' + varchar(i);
  town = '017151';
  if i % 3 == 1 town = '017085';
  if i % 3 == 2 town = '017148';
  insert into ana__str (stcodic, stdescr, stcodco, st__cap, stfogna, User, DatAgg)
    values (i, name, town, '25050', 'S', 'mario', date '16122026');
}
)";

CLHandle open_session() {
  return bench::area_session(DemoSite::kHost, DemoSite::kOperator, DemoSite::kPassword, DemoSite::kArea);
}

struct Site {
  Site() : site(tavrel::admin::DemoData{bench::site_customers(0), false}, {DemoSite::kArea}, dataserver::testing::LoginHash::as_made) {
    bench::fill_or_exit(open_session(), std::string(kFill) + "select count(*) from ana__str; printall;",
                        std::to_string(kStreets), "the streets were not made");
  }
  DemoSite site;
};

Site& site() {
  static Site s;
  return s;
}

// The real engine library, made before the program that uses it.
struct EngineApi {
  brenvox::corvinde::EngineClientApi api;
};

// The streets form on a headless program whose person answers Yes to the
// question before several rows and closes the pick list.
struct Program : EngineApi, tavrel::records::testing::HeadlessProgram {
  Program() : HeadlessProgram(api) {
    DemoSite::log_in(control);
    connected = control.Connessione() == 0;
    form = open_form(tavrel::records::testing::kStreetsForm);
    driver.on_modal("Selezione", [this](forms::Form& list) {
      picklist_rows = static_cast<records::SelectionList&>(list).Grid1().rows() - 1;
      driver.close(list);
    });
  }
  ~Program() { control.Disconnessione(); }
  // One search; false when the pick list did not show the 50 streets.
  bool search() {
    expect_box("Selezionati 50 records. Continuo ?", brenvox::MsgAnswer::yes);
    form->Fendrix1(1).set_valore(brenvox::controls::FormValue::text(kPattern));
    picklist_rows = 0;
    records::SearchRecords(*form, true, true);
    return picklist_rows == kMatching && driver.boxes.pending() == 0;
  }

  std::shared_ptr<records::DataForm> form;
  bool connected = false;
  int picklist_rows = 0;
};

void BM_StreetsSearchToPickList(benchmark::State& state) {
  site();
  Program program;
  if (!program.connected) state.SkipWithError("no session");
  // The first search also fills the query control's lookup cache.
  const auto start = std::chrono::steady_clock::now();
  if (!program.search()) state.SkipWithError("the first search did not fill the pick list");
  state.counters["first_ms"] = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
  for (auto _ : state) {
    if (!program.search()) state.SkipWithError("the pick list did not hold the 50 streets");
  }
  state.SetItemsProcessed(state.iterations() * kMatching);
}
BENCHMARK(BM_StreetsSearchToPickList)->Unit(benchmark::kMillisecond)->UseRealTime();

// The same selection with the statements the query control adds, read
// through the client API alone.
void BM_SameSelectThroughClientApi(benchmark::State& state) {
  site();
  const CLHandle h = open_session();
  if (!h) state.SkipWithError("no session");
  for (auto _ : state) {
    bool ok = bench::run_dal(h, kSelect).has_value();
    for (const char* count : {"print $rows();", "print $cols();"}) {
      const auto printed = ok ? bench::run_dal(h, count) : std::nullopt;
      ok = printed && printed->size() == 1;
    }
    const auto values = bench::run_dal(h, "printall;");
    if (!ok || !values || values->size() != std::size_t(kMatching) * 7) state.SkipWithError("a short result");
  }
  CLEnd(h);
  state.SetItemsProcessed(state.iterations() * kMatching);
}
BENCHMARK(BM_SameSelectThroughClientApi)->Unit(benchmark::kMillisecond)->UseRealTime();

void compare(const bench::IterationTimes& times) {
  const auto engine = times.seconds("BM_StreetsSearchToPickList");
  const auto raw = times.seconds("BM_SameSelectThroughClientApi");
  if (!engine || !raw) return;
  std::printf("search to pick list: %.1f ms (limit 100 ms); the select alone: %.1f ms; the forms' share: %.1f ms\n",
              *engine * 1e3, *raw * 1e3, (*engine - *raw) * 1e3);
}

}  // namespace

int main(int argc, char** argv) { return bench::run_and_compare(argc, argv, compare); }
