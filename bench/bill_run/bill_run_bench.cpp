// The bill run against its own read query. For each size of
// BENCH_BILL_RUN_SIZES (customers, comma-separated; 1000,10000 unless set)
// tavrel-admin makes a generated site on SQLite, every meter gets a reading
// on 31 December, and the work area's file is put aside. Each round then
// starts from that file: an in-process engine session runs Ciclo over every
// customer (billing November - December 2026), and the SQLite library runs
// the same reads as one plain query, prepared and run once before its
// timing, on the same file. The store's own floor is timed too: a first,
// untimed Ciclo records every statement the dataserver gives SQLite on the
// file, with its values, and each round replays them on a fresh copy in one
// plain SQLite connection, each statement prepared once. Rounds alternate
// the three, so that all see the same machine; the run prints each round,
// the medians, their ratios, the time per customer, and the load average
// before and after; the same again in processor seconds of the process,
// which a loaded machine does not stretch.
// BENCH_BILL_RUN_ROUNDS sets the rounds (3 unless set).
#include <brenvox/cl.h>
#include <sqlite3.h>
#include <stdlib.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "bench/bill_run/store_replay.h"
#include "bench/served/bill_run_query.h"
#include "bench/served/dal_session.h"
#include "bench/served/program_with_input.h"
#include "platform/os/tests/beside_this_program.h"

namespace {

using bench::kBillRunQuery;
using bench::run_program;

constexpr const char* kOperator = "bench";
constexpr const char* kPassword = "bench1";
// No hosts-file line names it, so the in-process dataserver answers.
constexpr const char* kInProcessHost = "tavrel-bench";

constexpr const char* kYearEndReadings =
    "insert into mov__let (ltposiz, ltdata, ltletmc, ltmatri, ltflag, ltcodop)"
    " select ltposiz, '31122026', ltletmc + 25, ltmatri, 'L', 2 from mov__let where ltdata = '31102026';";
constexpr const char* kBillRun = "Ciclo(1,0,12,2026,'A','bench','10012027',0,,$false,3,);";

std::vector<int> numbers_of(const char* variable, std::vector<int> otherwise) {
  const char* set = std::getenv(variable);
  if (!set) return otherwise;
  std::vector<int> out;
  std::stringstream in(set);
  for (std::string item; std::getline(in, item, ',');)
    if (const int n = std::atoi(item.c_str()); n > 0) out.push_back(n);
  return out.empty() ? otherwise : out;
}

std::string load_average() {
  std::ifstream in("/proc/loadavg");
  std::string one, five, fifteen;
  in >> one >> five >> fifteen;
  return one + " " + five + " " + fifteen;
}

CLHandle open_session() {
  CLHandle h = 0;
  if (CLInit(&h, kInProcessHost, kOperator, kPassword, "") != 0) return 0;
  if (!bench::run_dal(h, "open database AREA1;")) {
    CLEnd(h);
    return 0;
  }
  return h;
}

// The bill query, prepared once and run once untimed; seconds of one run
// (its processor seconds to cpu), or a negative number on an error.
double time_query(const std::string& file, double* cpu) {
  sqlite3* db = nullptr;
  sqlite3_stmt* statement = nullptr;
  double seconds = -1;
  if (sqlite3_open_v2(file.c_str(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK &&
      sqlite3_prepare_v3(db, kBillRunQuery, -1, SQLITE_PREPARE_PERSISTENT, &statement, nullptr) == SQLITE_OK) {
    auto run = [&] {
      long rows = 0;
      int step;
      while ((step = sqlite3_step(statement)) == SQLITE_ROW) {
        for (int c = 0, n = sqlite3_column_count(statement); c < n; ++c) {
          const unsigned char* text = sqlite3_column_text(statement, c);
          asm volatile("" : : "r"(text) : "memory");
        }
        ++rows;
      }
      sqlite3_reset(statement);
      return step == SQLITE_DONE ? rows : -1;
    };
    if (run() >= 0) {
      const double cpu_start = bench::process_cpu_seconds();
      const auto start = std::chrono::steady_clock::now();
      const long rows = run();
      const std::chrono::duration<double> took = std::chrono::steady_clock::now() - start;
      *cpu = bench::process_cpu_seconds() - cpu_start;
      if (rows >= 0) seconds = took.count();
    }
  }
  if (seconds < 0) std::fprintf(stderr, "the bill query failed: %s\n", sqlite3_errmsg(db));
  sqlite3_finalize(statement);
  sqlite3_close(db);
  return seconds;
}

// The bills of December on the file; -1 when it cannot be read.
long bills_on(const std::string& file) {
  sqlite3* db = nullptr;
  sqlite3_stmt* statement = nullptr;
  long bills = -1;
  if (sqlite3_open_v2(file.c_str(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK &&
      sqlite3_prepare_v2(db, "SELECT count(*) FROM testboll WHERE bl_mese = 12", -1, &statement, nullptr) ==
          SQLITE_OK &&
      sqlite3_step(statement) == SQLITE_ROW)
    bills = sqlite3_column_int64(statement, 0);
  sqlite3_finalize(statement);
  sqlite3_close(db);
  return bills;
}

double median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v.empty() ? 0 : v.size() % 2 ? v[v.size() / 2] : (v[v.size() / 2 - 1] + v[v.size() / 2]) / 2;
}

// One site: false when something failed (said on stderr).
bool run_size(int customers, int rounds) {
  namespace fs = std::filesystem;
  char pattern[] = "/tmp/bench_bill_run_XXXXXX";
  if (!mkdtemp(pattern)) return false;
  const std::string folder = pattern, system = folder + "/system", data = folder + "/site";
  struct Cleanup {
    std::string folder;
    ~Cleanup() {
      std::error_code ignored;
      fs::remove_all(folder, ignored);
    }
  } cleanup{folder};
  fs::create_directory(system);
  setenv("BRENVOX_SYSTEM_DIR", system.c_str(), 1);
  setenv("BRENVOX_DATA_DIR", data.c_str(), 1);
  if (run_program({::brenvox::testing::beside_this_program(TAVREL_ADMIN_PROGRAM), "init", data, "--operator", kOperator, "--demo-customers",
                   std::to_string(customers)},
                  std::string(kPassword) + "\n") != 0) {
    std::fprintf(stderr, "tavrel-admin could not make a site of %d customers\n", customers);
    return false;
  }
  const std::string area = data + "/databases/area1.db", pristine = folder + "/area1.pristine";
  if (CLHandle h = open_session()) {
    const bool added = bench::run_dal(h, kYearEndReadings).has_value();
    CLEnd(h);
    if (!added) {
      std::fprintf(stderr, "the year-end readings could not be added\n");
      return false;
    }
  } else {
    std::fprintf(stderr, "no engine session on the site\n");
    return false;
  }
  fs::copy_file(area, pristine, fs::copy_options::overwrite_existing);

  // One Ciclo, untimed, billing every customer: true when it did.
  const auto bill = [&](double* seconds, double* cpu, bench::StoreRecording* recording) {
    fs::copy_file(pristine, area, fs::copy_options::overwrite_existing);
    CLHandle h = open_session();
    if (!h) {
      std::fprintf(stderr, "no engine session on the site\n");
      return false;
    }
    if (recording) recording->set_recording(true);
    const double cpu_start = bench::process_cpu_seconds();
    const auto start = std::chrono::steady_clock::now();
    const bool billed = bench::run_dal(h, kBillRun).has_value();
    const std::chrono::duration<double> took = std::chrono::steady_clock::now() - start;
    *cpu = bench::process_cpu_seconds() - cpu_start;
    if (recording) recording->set_recording(false);
    const auto count = bench::run_dal(h, "select count(*) from testboll where bl_mese = 12; printall;");
    CLEnd(h);
    if (!billed || !count || count->size() != 1 || std::atoi(count->front().c_str()) != customers) {
      std::fprintf(stderr, "Ciclo did not bill every customer\n");
      return false;
    }
    *seconds = took.count();
    return true;
  };

  bench::StoreRecording store;
  store.trace(area);
  double untimed = 0, untimed_cpu = 0;
  const bool recorded = bill(&untimed, &untimed_cpu, &store);
  store.untrace();
  if (!recorded) return false;
  std::printf("  %d customers: the store ran %zu statements (%zu distinct) on the area's file in Ciclo", customers,
              store.statements(), store.distinct());
  if (store.unread() || store.elsewhere())
    std::printf("; left out: %zu whose values were not read back, %zu on other files", store.unread(),
                store.elsewhere());
  std::printf("\n");

  std::vector<double> procedure, query, floor, procedure_cpu, query_cpu, floor_cpu;
  for (int round = 1; round <= rounds; ++round) {
    double took = 0, took_cpu = 0, q_cpu = 0, f_cpu = 0;
    if (!bill(&took, &took_cpu, nullptr)) return false;
    const double q = time_query(area, &q_cpu);
    if (q < 0) return false;
    fs::copy_file(pristine, area, fs::copy_options::overwrite_existing);
    const double f = store.replay(area, &f_cpu);
    if (f < 0) return false;
    if (const long bills = bills_on(area); bills != customers) {
      std::fprintf(stderr, "the store replay made %ld bills, not %d\n", bills, customers);
      return false;
    }
    procedure.push_back(took);
    query.push_back(q);
    floor.push_back(f);
    procedure_cpu.push_back(took_cpu);
    query_cpu.push_back(q_cpu);
    floor_cpu.push_back(f_cpu);
    std::printf("  %d customers, round %d: Ciclo %.3f s, its query %.4f s, the store's own statements %.3f s"
                " (processor: %.3f s, %.4f s, %.3f s)\n",
                customers, round, took, q, f, took_cpu, q_cpu, f_cpu);
  }
  const double p = median(procedure), q = median(query), f = median(floor);
  std::printf("%d customers: Ciclo %.3f s (%.1f us a customer), its query %.4f s: %.1f times (medians of %d)\n",
              customers, p, p * 1e6 / customers, q, p / q, rounds);
  std::printf("%d customers: the store's own statements %.3f s (%.1f us a customer): %.1f times the query;"
              " Ciclo is %.1f times the store\n",
              customers, f, f * 1e6 / customers, f / q, p / f);
  const double pc = median(procedure_cpu), qc = median(query_cpu), fc = median(floor_cpu);
  std::printf("%d customers, processor seconds: Ciclo %.3f s (%.1f us a customer), its query %.4f s (%.1f us),"
              " the store's own statements %.3f s (%.1f us): Ciclo is %.1f times the query, %.1f times the store\n",
              customers, pc, pc * 1e6 / customers, qc, qc * 1e6 / customers, fc, fc * 1e6 / customers, pc / qc,
              pc / fc);
  return true;
}

}  // namespace

int main() {
  const std::vector<int> sizes = numbers_of("BENCH_BILL_RUN_SIZES", {1000, 10000});
  const int rounds = numbers_of("BENCH_BILL_RUN_ROUNDS", {3}).front();
  std::printf("load average before: %s\n", load_average().c_str());
  bool ok = true;
  for (int customers : sizes) ok = run_size(customers, rounds) && ok;
  std::printf("load average after: %s\n", load_average().c_str());
  return ok ? 0 : 1;
}
