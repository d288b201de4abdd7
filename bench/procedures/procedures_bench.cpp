// The stored procedures on a generated demonstration site: tavrel-admin
// makes it once per run (10,000 customers with a year of readings, bills
// and payments, on SQLite) and installs the procedures for the run's own
// system folder; an in-process engine session then calls
// - CalcEstr for one customer at a time (the statement mask's call), the
//   customer changing every round, and
// - Ciclo for every customer, once, billing November - December 2026
//   after each meter got a reading on 31 December;
// beside each, the same reads written as one plain SQL query, prepared once
// through the SQLite library in this process on the work area's file and
// run warm; then, once each, over every customer:
// - TermOut writing the terminal file of every reading round,
// - Incassi posting a payments file of one payment on account a customer,
// - GeneraRate storing a plan for an open bill of every customer that has
//   one.
// A procedure that is not among the installed ones yet is skipped with a
// line that says so. At the end the run prints each procedure's time
// against its query's, and the file jobs' and plans' time per customer,
// which stays flat as the site grows when they are linear.
// BENCH_PROCEDURES_CUSTOMERS sets the site's size (10,000 unless set); the
// runs at 1,000, 10,000 and 100,000 show how each time grows.
#include <benchmark/benchmark.h>
#include <brenvox/cl.h>
#include <sqlite3.h>
#include <fcntl.h>
#include <stdlib.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <cstdio>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "app/database/session_scripts.h"
#include "bench/served/bill_run_query.h"
#include "bench/served/dal_session.h"
#include "bench/served/iteration_times.h"
#include "bench/served/program_with_input.h"
#include "platform/os/tests/beside_this_program.h"

namespace {

using bench::kBillRunQuery;
using bench::run_dal;
using bench::run_program;

// The site's size: BENCH_PROCEDURES_CUSTOMERS, else 10,000.
int customers() {
  static const int count = [] {
    const char* set = std::getenv("BENCH_PROCEDURES_CUSTOMERS");
    const int n = set != nullptr ? std::atoi(set) : 0;
    return n > 0 ? n : 10000;
  }();
  return count;
}
constexpr const char* kOperator = "bench";
constexpr const char* kPassword = "bench1";
// No hosts-file line names it, so the in-process dataserver answers.
constexpr const char* kInProcessHost = "tavrel-bench";

// What CalcEstr reads for one customer: the open bills issued by the
// statement's day, by due date (amounts are whole cents in SQLite).
constexpr const char* kStatementQuery =
    "SELECT bl_mese, bl_anno, bldatsc, bltotbo - blcredit - blpagato, blnumfa, bldatem, blidpro"
    " FROM testboll WHERE blidute = ? AND bltotbo > 0 AND bltippa NOT IN ('N', 'Y')"
    " AND bltotbo - blcredit - blpagato > 0 AND bldatem <= '2026-11-30' ORDER BY bldatsc;";

// The generated site, made once per run and removed at its end.
class GeneratedSite {
 public:
  static GeneratedSite& get() {
    static GeneratedSite site;
    return site;
  }
  bool ready() const { return session_ != 0; }
  CLHandle session() const { return session_; }
  const std::string& area_file() const { return area_file_; }
  const std::string& failure() const { return failure_; }
  const std::string& folder() const { return folder_; }

  ~GeneratedSite() {
    if (session_ != 0) CLEnd(session_);
    std::error_code ignored;
    if (!folder_.empty()) std::filesystem::remove_all(folder_, ignored);
  }

 private:
  GeneratedSite() {
    char pattern[] = "/tmp/bench_procedures_XXXXXX";
    if (mkdtemp(pattern) == nullptr) {
      failure_ = "no scratch folder";
      return;
    }
    folder_ = pattern;
    const std::string system = folder_ + "/system", data = folder_ + "/site";
    std::filesystem::create_directory(system);
    setenv("BRENVOX_SYSTEM_DIR", system.c_str(), 1);
    const auto start = std::chrono::steady_clock::now();
    if (run_program({::brenvox::testing::beside_this_program(TAVREL_ADMIN_PROGRAM), "init", data, "--operator", kOperator, "--demo-customers",
                     std::to_string(customers())},
                    std::string(kPassword) + "\n") != 0) {
      failure_ = "tavrel-admin could not make the site";
      return;
    }
    const std::chrono::duration<double> took = std::chrono::steady_clock::now() - start;
    std::printf("a generated site of %d customers made in %.1f s\n", customers(), took.count());
    area_file_ = data + "/databases/area1.db";
    setenv("BRENVOX_DATA_DIR", data.c_str(), 1);
    CLHandle h = 0;
    if (CLInit(&h, kInProcessHost, kOperator, kPassword, "") != 0) {
      failure_ = "no engine session on the site";
      return;
    }
    if (!run_dal(h, "open database AREA1;")) {
      CLEnd(h);
      failure_ = "the work area does not open";
      return;
    }
    session_ = h;
  }

  std::string folder_, area_file_, failure_;
  CLHandle session_ = 0;
};

bool installed(const char* procedure) {
  return tavrel::session::initialize_script().find("global procedure " + std::string(procedure) + "(") !=
         std::string_view::npos;
}

// The site, or a skipped benchmark with the reason.
GeneratedSite* site_for(benchmark::State& state, const char* procedure) {
  if (procedure != nullptr && !installed(procedure)) {
    state.SkipWithError((std::string(procedure) + " is not among the installed procedures yet").c_str());
    return nullptr;
  }
  GeneratedSite& site = GeneratedSite::get();
  if (!site.ready()) {
    state.SkipWithError(site.failure().c_str());
    return nullptr;
  }
  return &site;
}

// The customers in an order that wanders over the whole file.
int customer_of_round(int round) { return round * 7919 % customers() + 1; }

// The same reads as prepared statements of the SQLite library in this
// process, on the work area's file opened read-only: each statement is
// prepared once and run once before the timing, so that what is timed is
// the reading itself, warm, as the procedure's own reads are after their
// first call.
class PreparedQuery {
 public:
  PreparedQuery(const std::string& file, const char* sql) {
    if (sqlite3_open_v2(file.c_str(), &db_, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK ||
        sqlite3_prepare_v3(db_, sql, -1, SQLITE_PREPARE_PERSISTENT, &statement_, nullptr) != SQLITE_OK)
      failure_ = sqlite3_errmsg(db_);
  }
  ~PreparedQuery() {
    sqlite3_finalize(statement_);
    sqlite3_close(db_);
  }
  PreparedQuery(const PreparedQuery&) = delete;
  PreparedQuery& operator=(const PreparedQuery&) = delete;

  const std::string& failure() const { return failure_; }
  // Runs the statement to its end, its first parameter bound to the
  // customer when it has one; the rows read, or -1 on an error.
  long run(std::optional<int> customer = std::nullopt) {
    if (customer) sqlite3_bind_int(statement_, 1, *customer);
    long rows = 0;
    int step;
    while ((step = sqlite3_step(statement_)) == SQLITE_ROW) {
      // Reading the columns is part of a query's cost.
      for (int c = 0, n = sqlite3_column_count(statement_); c < n; ++c)
        benchmark::DoNotOptimize(sqlite3_column_text(statement_, c));
      ++rows;
    }
    sqlite3_reset(statement_);
    return step == SQLITE_DONE ? rows : -1;
  }

 private:
  sqlite3* db_ = nullptr;
  sqlite3_stmt* statement_ = nullptr;
  std::string failure_;
};

void BM_StatementProcedure(benchmark::State& state) {
  GeneratedSite* site = site_for(state, "CalcEstr");
  if (site == nullptr) return;
  int round = 0;
  for (auto _ : state) {
    const std::string call = "$cursor=CalcEstr(" + std::to_string(customer_of_round(round++)) +
                             ",,'30112026',$false,,,,,$False,0);\nprintall;";
    if (!run_dal(site->session(), call)) {
      state.SkipWithError("CalcEstr failed");
      return;
    }
  }
}

void BM_StatementQuery(benchmark::State& state) {
  GeneratedSite* site = site_for(state, nullptr);
  if (site == nullptr) return;
  PreparedQuery query(site->area_file(), kStatementQuery);
  if (!query.failure().empty() || query.run(customer_of_round(0)) < 0) {
    state.SkipWithError(("the statement query failed: " + query.failure()).c_str());
    return;
  }
  int round = 0;
  for (auto _ : state)
    if (query.run(customer_of_round(round++)) < 0) {
      state.SkipWithError("the statement query failed");
      return;
    }
}

// Every meter read on the last day of the year, some cubic metres on.
constexpr const char* kYearEndReadings =
    "insert into mov__let (ltposiz, ltdata, ltletmc, ltmatri, ltflag, ltcodop)"
    " select ltposiz, '31122026', ltletmc + 25, ltmatri, 'L', 2 from mov__let where ltdata = '31102026';";

void BM_BillRunProcedure(benchmark::State& state) {
  GeneratedSite* site = site_for(state, "Ciclo");
  if (site == nullptr) return;
  if (!run_dal(site->session(), kYearEndReadings)) {
    state.SkipWithError("the year-end readings could not be added");
    return;
  }
  for (auto _ : state) {
    if (!run_dal(site->session(), "Ciclo(1,0,12,2026,'A','bench','10012027',0,,$false,3,);")) {
      state.SkipWithError("Ciclo failed");
      return;
    }
  }
  const auto billed = run_dal(site->session(), "select count(*) from testboll where bl_mese = 12; printall;");
  if (!billed || billed->size() != 1 || std::atoi(billed->front().c_str()) != customers())
    state.SkipWithError("Ciclo did not bill every customer");
}

void BM_BillRunQuery(benchmark::State& state) {
  GeneratedSite* site = site_for(state, nullptr);
  if (site == nullptr) return;
  PreparedQuery query(site->area_file(), kBillRunQuery);
  if (!query.failure().empty() || query.run() < 0) {
    state.SkipWithError(("the bill run query failed: " + query.failure()).c_str());
    return;
  }
  for (auto _ : state)
    if (query.run() < 0) {
      state.SkipWithError("the bill run query failed");
      return;
    }
}

// The terminal files of every reading round, into the site's scratch folder.
void BM_TerminalFiles(benchmark::State& state) {
  GeneratedSite* site = site_for(state, "TermOut");
  if (site == nullptr) return;
  const std::string program =
      "select distinct ut_giro from ana__ute where ut_giro is not null into giri for extract;\n"
      "for each giri {\n"
      "  TermOut('" + site->folder() + "/Giro' + IncNumeroTesto(giri->1, 0) + '.txt', '01122026', , , giri->1, ,\n"
      "          '01012026011220260101202630112026');\n"
      "}\n"
      "print $rows(giri);";
  for (auto _ : state)
    if (!run_dal(site->session(), program)) state.SkipWithError("TermOut failed");
}

// One payment on account for every customer's position, in an "EX" file.
void BM_PaymentsFile(benchmark::State& state) {
  GeneratedSite* site = site_for(state, "Incassi");
  if (site == nullptr) return;
  const std::string file = site->folder() + "/pagamenti.txt";
  const std::string write =
      "insert into caucon (codice, descrizione) values (9995, 'INCASSO BENCH');\n"
      "declare integer h;\n"
      "$create('" + file + "');\n"
      "h = $open('" + file + "');\n"
      "select utposiz from ana__ute order by iuteid into u for extract;\n"
      "for each u { $writeline(h, 'A001;' + IncNumeroTesto(u->1, 0) + ';0;1.25;01122026;02122026'); }\n"
      "$close(h);";
  if (!run_dal(site->session(), write)) {
    state.SkipWithError("the payments file could not be written");
    return;
  }
  for (auto _ : state)
    if (!run_dal(site->session(), "Incassi('" + file + "', 'A001', 0, 9995, '', , , , );"))
      state.SkipWithError("Incassi failed");
  const auto posted = run_dal(site->session(), "select count(*) from mov__cnt where ctcauco = 9995; printall;");
  if (!posted || posted->size() != 1 || std::atoi(posted->front().c_str()) != customers())
    state.SkipWithError("Incassi did not post a payment for every customer");
}

// A plan of one installment for the first open bill of every customer.
void BM_PlanPerCustomer(benchmark::State& state) {
  GeneratedSite* site = site_for(state, "GeneraRate");
  if (site == nullptr) return;
  const std::string program =
      "declare cursor blp;\n"
      "declare cursor mbr;\n"
      "select blidute, min(blidpro) from testboll where bltotbo > 0 and bltippa in ('B', 'C', 'P')\n"
      "  and (blcredit is null or blcredit < bltotbo)\n"
      "  and (blpagato is null or blpagato < bltotbo - blcredit or (blcredit is null and blpagato < bltotbo))\n"
      "  group by blidute into aperte for extract;\n"
      "select blidpro from testboll where $false into blp for extract;\n"
      "select bl_mese as mese, bl_mese as rata, bl_anno, bldatsc, bltotbo as credito, blidpro as codmor,\n"
      "  bltotbo as impmor, blidpro as ivamor, blidpro as codint, bltotbo as impint, blidpro as ivaint\n"
      "  from testboll where $false into mbr for extract;\n"
      "$insertrow(mbr, 1, 1, 2027, '31012027', 10.00, 0, 0, 0, 0, 0, 0);\n"
      "$insertrow(blp, 0);\n"
      "for each aperte {\n"
      "  fetch first of blp;\n"
      "  $updaterow(blp, 1, aperte->2);\n"
      "  GeneraRate(mbr, blp, aperte->1, '17122026', 'bench');\n"
      "}\n"
      "print $rows(aperte);";
  for (auto _ : state) {
    const auto planned = run_dal(site->session(), program);
    if (!planned) {
      state.SkipWithError("GeneraRate failed");
      return;
    }
    state.counters["plans"] = std::atof(planned->back().c_str());
  }
}

// The statement first: the bill run adds bills that it would read.
BENCHMARK(BM_StatementProcedure)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_StatementQuery)->Unit(benchmark::kMillisecond)->UseRealTime();
// The bill run changes the data: one run of it, and one of its query.
BENCHMARK(BM_BillRunProcedure)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1);
BENCHMARK(BM_BillRunQuery)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1);
// The file jobs and the plans, once each over every customer.
BENCHMARK(BM_TerminalFiles)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1);
BENCHMARK(BM_PaymentsFile)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1);
BENCHMARK(BM_PlanPerCustomer)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1);

void print_ratios(const bench::IterationTimes& times) {
  auto compare = [&](const char* what, const char* procedure, const char* query) {
    auto p = times.seconds(procedure), q = times.seconds(query);
    if (p && q && *q > 0)
      std::printf("%s: the procedure takes %.1f times its plain query, prepared in SQLite\n", what, *p / *q);
  };
  compare("statement of one customer", "BM_StatementProcedure", "BM_StatementQuery");
  compare("bill run of every customer", "BM_BillRunProcedure", "BM_BillRunQuery");
  for (const char* job : {"BM_TerminalFiles", "BM_PaymentsFile", "BM_PlanPerCustomer"})
    if (auto seconds = times.seconds(job))
      std::printf("%s: %.0f us a customer over %d customers\n", job, *seconds * 1e6 / customers(), customers());
}

}  // namespace

int main(int argc, char** argv) {
  return bench::run_and_compare(argc, argv, print_ratios);
}
