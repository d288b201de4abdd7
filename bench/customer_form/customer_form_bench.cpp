// The customer form at its size: one customer with ten years of monthly
// history (readings, consumption rows, bills with their lines and
// movements, items to bill, notes, events and three meters) added to a
// site with the demonstration master data (and BENCH_SITE_CUSTOMERS
// generated customers when set). One benchmark finds the
// customer by code in the customer form with all seven grids shown, as the
// search key does (the form cleared, the search, the record loaded with
// its lookups and the seven grids filled); beside it the very programs
// that load sends, recorded once, run through the client API alone.
// In-process, on a site made at start; the run ends with both figures and
// the forms' share.
#include <benchmark/benchmark.h>
#include <brenvox/cl.h>

#include <chrono>
#include <cstdio>
#include <string>
#include <vector>

#include "app/records/search_records.h"
#include "bench/served/customer_form_program.h"
#include "bench/served/dal_session.h"
#include "bench/served/iteration_times.h"
#include "bench/served/site_size.h"
#include "controls/querycontrol/query_control.h"

namespace {

namespace records = tavrel::records;

// The customers of the site (none by default, BENCH_SITE_CUSTOMERS
// generated ones) and the history customer's position, which comes after
// the generated customers' positions (10001 on).
int site_customers() {
  static const int n = bench::site_customers(0);
  return n;
}
int position() { return site_customers() + 10000 < 90001 ? 90001 : site_customers() + 10001; }
constexpr int kMonths = 120;
// The rows each grid shows for the customer, titles and totals aside.
constexpr int kBills = kMonths;

// Month m (0 to 119) from January 2016: a reading at its end, its
// consumption row and its bill of four lines with the charge and the
// payment; every third month an item to bill and an event, every fourth a
// note; the meter is replaced after three and after six years.
constexpr const char* kHistory = R"(integer m, id, bill, reading, cons, month, year;
varchar meter;
date day;
begin work;
insert into ana__ute (utposiz, ututent, utdatna, utsesso, utdatin, utcodco, ut_sito, utsitci, ut__cap, uttelef,
  utemail, utcateg, utmatco, ut_giro, ut_prog, utcodba, utstato, utcredit, uttipo, utflpres, utnome, User, DatAgg)
values (position, 'STORICO MARIO', '01011950', 'M', '01012016', '017151', 1, '10', '25050', '030 98' + varchar(position),
  'mario.storico@posta.it', 1, 'VS900003', 1, 10, 0, 'F', 0, 1, 'C', 'MARIO', 'demo', '01012016')
returning (iuteid) into made_customer;
fetch of made_customer;
id = made_customer->iuteid;
insert into mov__con (cnmatco, cncalib, cndatin, cndatfi, cnsfere, cncodpr, cnannop, cnflag, cnposiz, cnpresa, cncodcau, User, DatAgg)
values ('VS900001', 15, '01012016', '31122018', 5, 1, 2015, 'R', position, id, 1, 'demo', '01012016');
insert into mov__con (cnmatco, cncalib, cndatin, cndatfi, cnsfere, cncodpr, cnannop, cnflag, cnposiz, cnpresa, cncodcau, User, DatAgg)
values ('VS900002', 15, '01012019', '31122021', 5, 2, 2018, 'R', position, id, 2, 'demo', '01012019');
insert into mov__con (cnmatco, cncalib, cndatin, cnsfere, cncodpr, cnannop, cnflag, cnposiz, cnpresa, cncodcau, User, DatAgg)
values ('VS900003', 15, '01012022', 5, 1, 2021, 'A', position, id, 2, 'demo', '01012022');
reading = 0;
for (m = 0; m < 120; m++) {
  month = m % 12 + 1;
  year = 2016 + m / 12;
  day = date '31012016' + m * 30;
  meter = 'VS900001';
  if m >= 36 meter = 'VS900002';
  if m >= 72 meter = 'VS900003';
  if m == 36 or m == 72 reading = 0;
  cons = 10 + (m * 7) % 9;
  reading = reading + cons;
  insert into mov__let (ltposiz, ltdata, ltletmc, ltmatri, ltflag, ltcodop) values (position, day, reading, meter, 'L', 2);
  insert into testboll (bl_mese, bl_anno, blposiz, blnumfa, blalffa, bldatsc, bldatpa, bldatem, blcateg, blpagato,
    bltippa, bltotbo, User, DatAgg, blidute, blcredit)
  values (month, year, position, m + 1, 'A', day + 40, day + 35, day + 10, 1, 30.25, 'P', 30.25, 'demo', day + 10, id, 0)
  returning (blidpro) into made;
  fetch of made;
  bill = made->blidpro;
  insert into mov__dco (dcposiz, dc_mese, dc_anno, dcminim, dcletpr, dcletat, dcconsu, dcdatpl, dcdatul, dccateg,
    dcmatco, blidpro)
  values (position, month, year, 0, reading - cons, reading, cons, day - 30, day, 1, meter, bill);
  insert into mov__bol (blidpro, bl_mese, blcodvo, blqtavo, blimpvo, blcodiv, blivavo, blpervo, blannvo, blmoros)
  values (bill, month, 1, 1, 12.00, 1, 1.20, month, year, 'S');
  insert into mov__bol (blidpro, bl_mese, blcodvo, blqtavo, blimpvo, blcodiv, blivavo, blpervo, blannvo, blmoros)
  values (bill, month, 10, cons, 7.00, 1, 0.70, month, year, 'S');
  insert into mov__bol (blidpro, bl_mese, blcodvo, blqtavo, blimpvo, blcodiv, blivavo, blpervo, blannvo, blmoros)
  values (bill, month, 20, cons, 3.00, 1, 0.30, month, year, 'S');
  insert into mov__bol (blidpro, bl_mese, blcodvo, blqtavo, blimpvo, blcodiv, blivavo, blpervo, blannvo, blmoros)
  values (bill, month, 21, cons, 5.50, 1, 0.55, month, year, 'S');
  insert into mov__cnt (ctidute, ctblpro, ctcauco, ctdatdo, ctdatre, ctimporto, ctcodop)
  values (id, bill, 1, day + 10, day + 10, 30.25, 1);
  insert into mov__cnt (ctidute, ctblpro, ctcauco, ctdatdo, ctdatre, ctimporto, ctcodop)
  values (id, bill, 6, day + 35, day + 35, -30.25, 1);
  if m % 3 == 0 {
    insert into mov__ror (morute, morper, morann, morcod, morimp, moriva, morpe1, moran1, mortip, morqta)
    values (id, month, year, 50, 1.00, 2, month, year, 'A', 1);
    insert into mov__int (intposiz, intdata, intop, intev) values (position, day, 2, 1 + m % 4);
  }
  if m % 4 == 0
    insert into ute__not (notute, notflg, notnot) values (position, 'N', 'Nota del mese ' + varchar(m + 1));
}
commit work;
)";

bench::FilledDemoSite& site() {
  const std::string p = std::to_string(position());
  static bench::FilledDemoSite s("integer position = " + p + ";\n" + kHistory +
                                     "select count(*) from testboll where blposiz == " + p + "; printall;",
                                 std::to_string(kBills), "the customer's history was not made",
                                 tavrel::admin::DemoData{site_customers(), false});
  return s;
}

// The customer form on a headless program, its seven grids shown.
struct Program : bench::CustomerFormProgram {
  Program() : CustomerFormProgram({}) {
    for (brenvox::forms::Grid* grid : form->Grid1()) grid->set_visible(true);
    app.run_until_idle();
  }
  // The search key on the customer's code; false when a grid came out short.
  bool load() {
    records::ClearForm(*form);
    form->Fendrix1(0).set_valore(brenvox::controls::FormValue::real(position()));
    records::SearchRecords(*form, true, false);
    const auto& grids = form->Grid1();
    return driver.boxes.pending() == 0 && grids[1]->rows() > kBills && grids[0]->rows() > kMonths &&
           grids[2]->rows() > kMonths && grids[6]->rows() > 3;
  }
};

// The programs one load sends, after a first load has filled the query
// control's lookup cache, as the benchmark's later iterations send them.
std::vector<std::string>& recorded_programs() {
  static std::vector<std::string> programs;
  return programs;
}

void BM_CustomerIntoFormAndGrids(benchmark::State& state) {
  site();
  Program program;
  if (!program.connected) state.SkipWithError("no session");
  const auto start = std::chrono::steady_clock::now();
  if (!program.load()) state.SkipWithError("the first load came out short");
  state.counters["first_ms"] = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
  program.api.recording = true;
  program.load();
  program.api.recording = false;
  recorded_programs() = program.api.programs;
  state.counters["programs"] = double(recorded_programs().size());
  for (auto _ : state) {
    if (!program.load()) state.SkipWithError("a grid came out short");
  }
}
BENCHMARK(BM_CustomerIntoFormAndGrids)->Unit(benchmark::kMillisecond)->UseRealTime();

// The same programs, the query control's own reads included, through the
// client API alone.
void BM_SameProgramsThroughClientApi(benchmark::State& state) {
  site();
  if (recorded_programs().empty()) {
    state.SkipWithError("run with the form's benchmark first");
    return;
  }
  const CLHandle h = bench::demo_area_session();
  if (!h) state.SkipWithError("no session");
  for (auto _ : state) {
    for (const std::string& program : recorded_programs())
      if (!bench::run_dal(h, program)) state.SkipWithError(("a program failed: " + program).c_str());
  }
  CLEnd(h);
}
BENCHMARK(BM_SameProgramsThroughClientApi)->Unit(benchmark::kMillisecond)->UseRealTime();

void compare(const bench::IterationTimes& times) {
  const auto form = times.seconds("BM_CustomerIntoFormAndGrids");
  const auto raw = times.seconds("BM_SameProgramsThroughClientApi");
  if (!form || !raw) return;
  std::printf("customer into the form and its seven grids: %.1f ms (limit 200 ms); the programs alone: %.1f ms; "
              "the forms' share: %.1f ms\n",
              *form * 1e3, *raw * 1e3, (*form - *raw) * 1e3);
}

}  // namespace

int main(int argc, char** argv) { return bench::run_and_compare(argc, argv, compare); }
