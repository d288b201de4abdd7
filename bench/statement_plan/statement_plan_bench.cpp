// The statement and the installment plan at their size: one customer with
// ten years of monthly bills, all of them open, added to a site with the
// demonstration master data. One benchmark makes the customer's statement
// as a person does (the customer found in the customer form, its
// "Estratto" key, the mask's computation, the statement form filled);
// another turns that statement into a plan of 24 installments (the
// statement form's "Attiva Rateizzazione", the plan form filled, "Genera
// Rate" confirmed). Each iteration then runs the programs the forms sent,
// recorded once, through the client API alone on a session of its own:
// the computation's own call (CalcEstr; Rate and the GeneraRate batch) and
// everything the forms send. Both sides of each figure come from the same
// iterations, so a change of load between benchmarks cannot make the
// forms' share negative. Generation settles the bills, so each plan run
// starts, outside its timing, from the bills put back open. In-process, on
// a site made at start; the run ends with the figures, the forms' share
// and the load average.
#include <benchmark/benchmark.h>
#include <brenvox/cl.h>

#include <stdlib.h>

#include <chrono>
#include <cstdio>
#include <optional>
#include <string>
#include <vector>

#include "app/customers/customer_toolbar.h"
#include "app/customers/statement_form.h"
#include "app/customers/statement_mask.h"
#include "app/records/search_records.h"
#include "bench/served/customer_form_program.h"
#include "bench/served/dal_session.h"
#include "bench/served/iteration_times.h"
#include "controls/querycontrol/query_control.h"
#include "platform/forms/control.h"
#include "platform/forms/keys.h"

namespace {

namespace records = tavrel::records;
namespace customers = tavrel::customers;

constexpr int kPosition = 90001;
constexpr int kBills = 120;
constexpr int kInstallments = 24;
constexpr const char* kConfirmGeneration =
    "Conferma la generazione delle rate ? - Attenzione il processo \xE8 irreversibile!!";

// A scheme of up to 24 installments with interest, then month m (0 to
// 119) from January 2016: a bill of two lines and its charge, never paid.
constexpr const char* kHistory = R"(integer m, id, bill, month, year;
date day;
begin work;
insert into rate (codice, descri, perac, codper, perr1, numr1, perr2, numr2, perr3, numr3, codiva, codint, User, DatAgg)
  values (3, 'ACCONTO E VENTIQUATTRO RATE', 10.00, 80, 1.50, 12, 3.00, 24, 0, 0, 4, 41, 'demo', '01012025');
insert into ana__ute (utposiz, ututent, utdatna, utsesso, utdatin, utcodco, ut_sito, utsitci, ut__cap, uttelef,
  utemail, utcateg, utmatco, ut_giro, ut_prog, utcodba, utstato, utcredit, uttipo, utflpres, utnome, User, DatAgg)
values (90001, 'MOROSO MARIO', '01011950', 'M', '01012016', '017151', 1, '10', '25050', '030 9890001',
  'mario.moroso@posta.it', 1, 'VS900003', 1, 10, 0, 'F', 0, 1, 'C', 'MARIO', 'demo', '01012016')
returning (iuteid) into made_customer;
fetch of made_customer;
id = made_customer->iuteid;
for (m = 0; m < 120; m++) {
  month = m % 12 + 1;
  year = 2016 + m / 12;
  day = date '31012016' + m * 30;
  insert into testboll (bl_mese, bl_anno, blposiz, blnumfa, blalffa, bldatsc, bldatem, blcateg, blpagato,
    bltippa, bltotbo, User, DatAgg, blidute, blcredit)
  values (month, year, 90001, m + 1, 'A', day + 40, day + 10, 1, 0, 'P', 30.25, 'demo', day + 10, id, 0)
  returning (blidpro) into made;
  fetch of made;
  bill = made->blidpro;
  insert into mov__bol (blidpro, bl_mese, blcodvo, blqtavo, blimpvo, blcodiv, blivavo, blpervo, blannvo, blmoros)
  values (bill, month, 1, 1, 12.00, 1, 1.20, month, year, 'S');
  insert into mov__bol (blidpro, bl_mese, blcodvo, blqtavo, blimpvo, blcodiv, blivavo, blpervo, blannvo, blmoros)
  values (bill, month, 10, 1, 15.50, 1, 1.55, month, year, 'S');
  insert into mov__cnt (ctidute, ctblpro, ctcauco, ctdatdo, ctdatre, ctimporto, ctcodop)
  values (id, bill, 1, day + 10, day + 10, 30.25, 1);
}
commit work;
)";

// The plan undone: its installments and their lines gone, the bills it
// settled open again.
constexpr const char* kPlanUndone = R"(declare cursor who, piano;
select iuteid from ana__ute where utposiz == 90001 into who for extract;
fetch first of who;
begin work;
select blidpro from testboll where blidute == who->iuteid and bltippa = 'X' into piano for extract;
for each piano {
  delete from mov__bol where blidpro == piano->blidpro;
}
delete from testboll where blidute == who->iuteid and bltippa = 'X';
update testboll set blpagato = 0, bldatpa = $null, blidrif = $null where blidute == who->iuteid;
commit work;
select count(*) from testboll where blidute == who->iuteid and blpagato = 0; printall;
)";

// The site with the customer's bills, which can undo the customer's plan.
struct Site : bench::FilledDemoSite {
  Site()
      : FilledDemoSite(std::string(kHistory) + "select count(*) from testboll where blposiz == 90001; printall;",
                       std::to_string(kBills), "the customer's bills were not made") {}
  // The installments of the customer's plan, as the engine prints their count.
  std::string installments() const {
    const CLHandle h = bench::demo_area_session();
    const auto printed = bench::run_dal(
        h, "select count(*) from testboll where blposiz == 90001 and bltippa = 'X'; printall;");
    CLEnd(h);
    return printed && printed->size() == 1 ? printed->front() : "";
  }
  void undo_plan() const {
    bench::fill_or_exit(bench::demo_area_session(), kPlanUndone, std::to_string(kBills), "the plan was not undone");
  }
};

Site& site() {
  static Site s;
  return s;
}

// The customer form, and the statement it has shown. The plan's print
// writes its script into the site; the headless driver only records the
// renderer it would start, so no installation folder is needed.
struct Program : bench::CustomerFormProgram {
  Program() : CustomerFormProgram({site().site.data_folder(), "/nonexistent"}) {}
  ~Program() {
    state.CallerForm = nullptr;
    if (statement != nullptr) app.unload(*statement);
  }
  // The customer found by its code, its statement computed and shown; false
  // when a bill is missing from the statement.
  bool make_statement() {
    records::ClearForm(*form);
    form->Fendrix1(0).set_valore(brenvox::controls::FormValue::real(kPosition));
    records::SearchRecords(*form, true, false);
    customers::run_customer_command(*form, "Estratto");
    app.run_until_idle();
    auto* mask = dynamic_cast<customers::StatementMask*>(app.find_form("MaskEstr"));
    if (mask == nullptr) return false;
    mask->SubPrint();
    app.run_until_idle();
    statement = dynamic_cast<customers::StatementForm*>(app.find_form("Estratto"));
    // The bills, the titles and the totals.
    return statement != nullptr && driver.boxes.pending() == 0 && statement->Grid1(0).rows() == kBills + 2;
  }
  void close_statement() {
    if (statement != nullptr) app.unload(*statement);
    statement = nullptr;
    app.run_until_idle();
  }
  // The shown statement made a plan of 24 monthly installments on the
  // scheme of 24 and generated; false when the plan came out short or was
  // not confirmed.
  bool generate_plan() {
    if (statement == nullptr) return false;
    const std::vector<std::pair<int, const char*>> typed{{1, "3"}, {2, "24"}, {3, "15012027"}};
    for (const auto& [field, text] : typed) {
      driver.type_into(statement->Fendrix1(field), text);
      driver.press(brenvox::forms::vk::kTab);
    }
    statement->get<brenvox::forms::Control>("Command1").on_click();
    app.run_until_idle();
    auto* plan = dynamic_cast<records::DataForm*>(app.find_form(customers::kInstallmentPlanName));
    if (plan == nullptr || plan->Grid1(0).rows() != kInstallments + 2) return false;
    expect_box(kConfirmGeneration, brenvox::MsgAnswer::yes);
    plan->get<brenvox::forms::Control>("Command1").on_click();
    app.run_until_idle();
    return !plan->loaded() && driver.boxes.pending() == 0;
  }

  customers::StatementForm* statement = nullptr;
};

bool statement_call(const std::string& program) { return program.find("CalcEstr(") != std::string::npos; }
bool plan_call(const std::string& program) {
  for (const char* mark : {"Rate(", "$insertrow(", "declare cursor blp", "undeclare "})
    if (program.find(mark) != std::string::npos) return true;
  return false;
}

using Clock = std::chrono::steady_clock;

double seconds_since(Clock::time_point start) { return std::chrono::duration<double>(Clock::now() - start).count(); }

// What one iteration sends, recorded after a first one has filled the query
// control's lookup cache, and the time of each side summed over the
// iterations. Each iteration runs the forms and then the same programs
// alone, back to back, so that both sides of a figure see the same load.
struct Paired {
  std::vector<std::string> all;
  std::vector<std::string> calls;  // the computation's own
  double forms = 0, own_calls = 0, programs = 0;
  int rounds = 0;

  void keep(const std::vector<std::string>& programs_sent, bool (*own)(const std::string&)) {
    all = programs_sent;
    calls.clear();
    for (const std::string& program : programs_sent)
      if (own(program)) calls.push_back(program);
  }
  // Adds one iteration's three times; false, with the benchmark stopped,
  // when a replayed program failed.
  bool add_round(benchmark::State& state, double forms_seconds, std::optional<double> calls_seconds,
                 std::optional<double> all_seconds) {
    if (!calls_seconds || !all_seconds) {
      state.SkipWithError("a recorded program failed");
      return false;
    }
    state.SetIterationTime(forms_seconds);
    forms += forms_seconds;
    own_calls += *calls_seconds;
    programs += *all_seconds;
    ++rounds;
    return true;
  }
};
Paired& statement_figures() {
  static Paired p;
  return p;
}
Paired& plan_figures() {
  static Paired p;
  return p;
}

// Seconds to run the programs through the client API alone; none when one fails.
std::optional<double> replay(CLHandle h, const std::vector<std::string>& programs) {
  const auto start = Clock::now();
  for (const std::string& program : programs)
    if (!bench::run_dal(h, program)) {
      std::fprintf(stderr, "a recorded program failed: %s\n", program.c_str());
      return std::nullopt;
    }
  return seconds_since(start);
}

// The session the recorded programs run on, besides the forms' own.
struct ReplaySession {
  ReplaySession() : h(bench::demo_area_session()) {}
  ~ReplaySession() {
    if (h) CLEnd(h);
  }
  ReplaySession(const ReplaySession&) = delete;
  ReplaySession& operator=(const ReplaySession&) = delete;
  CLHandle h;
};

// The forms' time is the iteration's time; the programs alone are timed
// after it in the same iteration.
void BM_Statement(benchmark::State& state) {
  site();
  Program program;
  if (!program.connected || !program.make_statement()) {
    state.SkipWithError("the first statement came out short");
    return;
  }
  program.close_statement();
  program.api.recording = true;
  program.make_statement();
  program.api.recording = false;
  Paired& figures = statement_figures();
  figures.keep(program.api.programs, statement_call);
  state.counters["programs"] = double(figures.all.size());
  const ReplaySession replay_session;
  if (!replay_session.h) {
    state.SkipWithError("no session");
    return;
  }
  for (auto _ : state) {
    program.close_statement();
    const auto start = Clock::now();
    if (!program.make_statement()) {
      state.SkipWithError("a statement came out short");
      break;
    }
    const double forms = seconds_since(start);
    const auto calls = replay(replay_session.h, figures.calls);
    const auto all = replay(replay_session.h, figures.all);
    if (!figures.add_round(state, forms, calls, all)) break;
  }
}
BENCHMARK(BM_Statement)->Unit(benchmark::kMillisecond)->UseManualTime();

void BM_Plan(benchmark::State& state) {
  site();
  Program program;
  // Each run starts from the open bills and their statement, untimed.
  const auto prepare = [&program] {
    program.close_statement();
    site().undo_plan();
    return program.make_statement();
  };
  if (!program.connected || !prepare() || !program.generate_plan() || !prepare()) {
    state.SkipWithError("the first plan was not generated");
    site().undo_plan();
    return;
  }
  program.api.programs.clear();
  program.api.recording = true;
  const bool generated = program.generate_plan();
  program.api.recording = false;
  Paired& figures = plan_figures();
  figures.keep(program.api.programs, plan_call);
  if (!generated || site().installments() != std::to_string(kInstallments)) {
    state.SkipWithError("the plan's installments are not in the database");
    site().undo_plan();
    return;
  }
  state.counters["programs"] = double(figures.all.size());
  const ReplaySession replay_session;
  if (!replay_session.h) {
    state.SkipWithError("no session");
    site().undo_plan();
    return;
  }
  for (auto _ : state) {
    if (!prepare()) {
      state.SkipWithError("the statement came out short");
      break;
    }
    const auto start = Clock::now();
    if (!program.generate_plan()) {
      state.SkipWithError("a plan was not generated");
      break;
    }
    const double forms = seconds_since(start);
    site().undo_plan();
    const auto calls = replay(replay_session.h, figures.calls);
    site().undo_plan();
    const auto all = replay(replay_session.h, figures.all);
    if (!figures.add_round(state, forms, calls, all)) break;
  }
  program.close_statement();
  site().undo_plan();
}
BENCHMARK(BM_Plan)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(10);

void compare_one(const char* what, const Paired& p) {
  if (p.rounds == 0) return;
  const double n = p.rounds;
  std::printf("%s, %d rounds: through the forms %.1f ms; its own calls alone %.1f ms; all the programs it "
              "sends alone %.1f ms; the forms' share %.1f ms (%.0f%%)\n",
              what, p.rounds, p.forms / n * 1e3, p.own_calls / n * 1e3, p.programs / n * 1e3,
              (p.forms - p.programs) / n * 1e3, (p.forms - p.programs) / p.forms * 100);
}

void compare(const bench::IterationTimes&) {
  compare_one("statement of ten years of bills", statement_figures());
  compare_one("24-installment plan generated", plan_figures());
  double load[3] = {};
  if (::getloadavg(load, 3) == 3) std::printf("load average %.2f %.2f %.2f\n", load[0], load[1], load[2]);
}

}  // namespace

int main(int argc, char** argv) { return bench::run_and_compare(argc, argv, compare); }
