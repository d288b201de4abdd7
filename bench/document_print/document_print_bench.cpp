// A thousand bills printed as the invoice print of a bill row prints them:
// PrintDocument in-process on a headless main program, logged in to a
// generated site of the demonstration data (six numbered bills a
// customer, so every print is a reprint and asks nothing). Three figures
// per bill, side by side:
// - the script written, the renderer's start recorded but not run;
// - the same scripts made into PDFs by the real stampa, one process per
//   bill, as the program starts it;
// - the reads the print makes, its query control's own included, sent as
//   the very DAL texts through the client API alone,
// and at the end the bills per second and the printing's own share.
// A first pass over the bills, not timed, records those texts and keeps
// each bill's script for stampa.
#include <benchmark/benchmark.h>
#include <brenvox/cl.h>
#include <stdlib.h>

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <system_error>
#include <utility>
#include <vector>

#include "app/printing/document_print.h"
#include "app/testing/demo_site.h"
#include "app/testing/headless_program.h"
#include "app/shell/company_record_reader.h"
#include "bench/served/dal_session.h"
#include "bench/served/iteration_times.h"
#include "bench/served/site_size.h"
#include "bench/served/recording_engine_api.h"
#include "renderer/tests/support/jpeg_fixture.h"
#include "renderer/tests/support/run_program.h"
#include "platform/os/tests/beside_this_program.h"

namespace {

namespace fs = std::filesystem;
using tavrel::records::testing::DemoSite;
namespace printing = tavrel::printing;

// Six bills each: 1,020 bills, of which the first thousand print.
constexpr int kCustomers = 170;
constexpr int kBills = 1000;
// BENCH_SITE_CUSTOMERS makes a larger site; the same thousand bills print.
int customers() {
  static const int n = bench::site_customers(kCustomers);
  return n;
}
// Far more than one bill's PDF takes.
constexpr std::chrono::seconds kStampaTimeLimit{60};

CLHandle open_session() {
  return bench::area_session(DemoSite::kHost, DemoSite::kOperator, DemoSite::kPassword, DemoSite::kArea);
}

// The generated site with its company's logos, which the main window
// writes into the Report folder at login, and the ids of the bills that
// print.
struct Site {
  Site() : site(tavrel::admin::DemoData{customers(), false}, {DemoSite::kArea}, dataserver::testing::LoginHash::as_made) {
    const std::string report = site.data_folder() + "/Report";
    brenvox::testing::write_jpeg(report + "/logo.jpg", 510, 176, 80);
    brenvox::testing::write_jpeg(report + "/logofa.jpg", 300, 162, 80);
    kept = report + "/kept";
    fs::create_directory(kept);
    const CLHandle h = open_session();
    const auto ids = h ? bench::run_dal(h, "select blidpro from testboll where blnumfa > 0 order by blidpro; printall;")
                       : std::nullopt;
    if (h) CLEnd(h);
    if (ids)
      for (const std::string& id : *ids)
        if (bills.size() < kBills) bills.push_back(std::atoi(id.c_str()));
    if (bills.size() != kBills) {
      std::fprintf(stderr, "the site has %zu numbered bills, not %d\n", bills.size(), kBills);
      std::exit(1);
    }
  }
  DemoSite site;
  std::string kept;  // each bill's script, for stampa
  std::vector<std::int32_t> bills;
};

// The site, made on first use; a site that cannot be made ends the run.
std::unique_ptr<Site> make_site() {
  const auto start = std::chrono::steady_clock::now();
  try {
    auto made = std::make_unique<Site>();
    std::printf("a generated site of %d customers made in %.1f s\n", customers(),
                std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
    return made;
  } catch (const std::exception& e) {
    std::fprintf(stderr, "the site could not be made: %s\n", e.what());
    std::exit(1);
  }
}

Site& site() {
  static const std::unique_ptr<Site> s = make_site();
  return *s;
}

// The recording engine library, made before the program that uses it.
struct EngineApi {
  bench::RecordingEngineApi api;
};

// The main program, headless, logged in as at its start: the company row
// read into the module state, the renderer installed beside stampa.
struct Program : EngineApi, tavrel::records::testing::HeadlessProgram {
  Program() : HeadlessProgram(api), print_site{site().site.data_folder(), ::brenvox::testing::beside_this_program(TAVREL_STAMPA_FOLDER)} {
    DemoSite::log_in(control);
    connected = control.Connessione() == 0;
    if (connected) tavrel::shell::read_company_record(control, state.CompanyRecord);
  }
  ~Program() {
    if (connected) control.Disconnessione();
  }

  // Prints the bill; its script, or an empty text with the failure kept
  // when the print showed a message or did not start the renderer.
  std::string print(std::int32_t bill) {
    driver.starter.started.clear();
    try {
      printing::PrintDocument(app, print_site, state, "Fattura", bill);
      app.run_until_idle();
    } catch (const brenvox::forms::UnexpectedModal& e) {
      failure = "bill " + std::to_string(bill) + ": " + e.what();
      return {};
    }
    if (driver.starter.started.size() != 1) {
      failure = "bill " + std::to_string(bill) + ": no renderer started";
      return {};
    }
    return driver.starter.started[0].arguments.back();
  }

  printing::PrintSite print_site;
  bool connected = false;
  std::string failure;
};

// From the first pass: each bill's programs and its kept script.
struct PrintedBill {
  std::vector<std::string> programs;
  std::string script;
  std::vector<std::string> renderer;  // the renderer's command, as started
};
std::vector<PrintedBill>& printed_bills() {
  static std::vector<PrintedBill> bills;
  return bills;
}

// Prints every bill once, recording; true when each one kept its script.
bool record_bills(Program& program, std::vector<PrintedBill>& printed) {
  for (std::int32_t bill : site().bills) {
    program.api.programs.clear();
    const std::string script = program.print(bill);
    if (script.empty()) return false;
    PrintedBill kept{program.api.programs, site().kept + "/" + std::to_string(bill) + ".txt",
                     program.driver.starter.started[0].arguments};
    std::error_code not_moved;
    fs::rename(script, kept.script, not_moved);
    if (not_moved) {
      program.failure = "the script " + script + " could not be kept: " + not_moved.message();
      return false;
    }
    kept.renderer.back() = kept.script;
    printed.push_back(std::move(kept));
  }
  return true;
}

// The first pass; all or nothing.
bool record_every_bill(Program& program) {
  std::vector<PrintedBill> printed;
  program.api.recording = true;
  const bool recorded = record_bills(program, printed);
  program.api.recording = false;
  if (recorded) printed_bills() = std::move(printed);
  return recorded;
}

// The benchmarks that take what the first pass kept; false, with the
// benchmark skipped, before it ran.
bool first_pass_done(benchmark::State& state) {
  if (!printed_bills().empty()) return true;
  state.SkipWithError("run with the scripts' benchmark first");
  return false;
}

void BM_BillScripts(benchmark::State& state) {
  Program program;
  if (!program.connected) {
    state.SkipWithError("no session");
    return;
  }
  if (printed_bills().empty() && !record_every_bill(program)) {
    state.SkipWithError(program.failure.c_str());
    return;
  }
  std::size_t programs = 0;
  for (const PrintedBill& bill : printed_bills()) programs += bill.programs.size();
  state.counters["programs_per_bill"] = double(programs) / kBills;
  std::size_t next = 0;
  for (auto _ : state) {
    if (program.print(site().bills[next++ % kBills]).empty()) {
      state.SkipWithError(program.failure.c_str());
      return;
    }
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_BillScripts)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(kBills);

// The kept scripts, each rendered by its own stampa process.
void BM_BillPdfs(benchmark::State& state) {
  if (!first_pass_done(state)) return;
  // Each PDF is checked for: none is left from an earlier run.
  std::error_code ignored;
  for (const PrintedBill& bill : printed_bills()) fs::remove(bill.script + ".pdf", ignored);
  std::size_t next = 0;
  for (auto _ : state) {
    const PrintedBill& bill = printed_bills()[next++ % kBills];
    const auto result = brenvox::testing::run_program(bill.renderer, kStampaTimeLimit);
    if (result.status != 0 || !fs::is_regular_file(bill.script + ".pdf")) {
      state.SkipWithError(("stampa failed on " + bill.script + ": " + result.err).c_str());
      return;
    }
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_BillPdfs)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(kBills);

// Each bill's programs through the client API alone.
void BM_SameReadsThroughClientApi(benchmark::State& state) {
  if (!first_pass_done(state)) return;
  const CLHandle h = open_session();
  if (!h) {
    state.SkipWithError("no session");
    return;
  }
  std::size_t next = 0;
  for (auto _ : state) {
    const std::string* failed = nullptr;
    for (const std::string& program : printed_bills()[next++ % kBills].programs)
      if (!bench::run_dal(h, program)) {
        failed = &program;
        break;
      }
    if (failed) {
      state.SkipWithError(("a program failed: " + *failed).c_str());
      break;
    }
  }
  CLEnd(h);
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_SameReadsThroughClientApi)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(kBills);

void compare(const bench::IterationTimes& times) {
  const auto scripts = times.seconds("BM_BillScripts");
  const auto pdfs = times.seconds("BM_BillPdfs");
  const auto reads = times.seconds("BM_SameReadsThroughClientApi");
  if (scripts)
    std::printf("bills written as scripts: %.0f a second (%.2f ms each)\n", 1 / *scripts, *scripts * 1e3);
  if (pdfs) std::printf("bills rendered as PDFs by stampa: %.0f a second (%.2f ms each)\n", 1 / *pdfs, *pdfs * 1e3);
  if (scripts && reads)
    std::printf("a bill's reads alone: %.2f ms; the printing's own share: %.2f ms (%.0f%% of the script's time)\n",
                *reads * 1e3, (*scripts - *reads) * 1e3, 100 * (*scripts - *reads) / *scripts);
}

}  // namespace

int main(int argc, char** argv) {
  // stampa opens each PDF when there is a display to show it on.
  ::unsetenv("DISPLAY");
  ::unsetenv("WAYLAND_DISPLAY");
  return bench::run_and_compare(argc, argv, compare);
}
