// The query control's cost over the client API: the same 1,000-row,
// 10-column selection read through the control (Send, Exec, every value as
// a forms' value) and through the plainest loop of the client API (the
// selection, then "printall;" read item by item as text), in-process on one
// scratch data folder. At the end the run prints the control's overhead.
#include <benchmark/benchmark.h>
#include <brenvox/cl.h>

#include <cstdio>
#include <string>

#include "bench/served/iteration_times.h"
#include "bench/served/served_data_folder.h"
#include "controls/querycontrol/query_control.h"
#include "dataserver/server/fixture_admin.h"
#include "platform/forms/application.h"

namespace {

using brenvox::corvinde::QueryControl;

constexpr int kRows = 1000;
constexpr int kCols = 10;
constexpr const char* kSelect =
    "Select All letture.c1,letture.c2,letture.c3,letture.c4,letture.c5,letture.c6,letture.c7,letture.c8,"
    "letture.c9,letture.c10 from letture for extract;";

// Integers, texts and decimals, as the forms' tables mix them.
std::string fixture() {
  std::string text = "table letture\n";
  for (int c = 1; c <= kCols; ++c) {
    const char* type = c % 3 == 1 ? "integer" : c % 3 == 2 ? "varchar(20)" : "decimal(10,2)";
    text += "column c" + std::to_string(c) + " " + type + "\n";
  }
  for (int r = 1; r <= kRows; ++r) {
    text += "row ";
    for (int c = 1; c <= kCols; ++c) {
      if (c > 1) text += "|";
      text += c % 3 == 1 ? std::to_string(r * c) : c % 3 == 2 ? "Via " + std::to_string(r) : std::to_string(r) + ".25";
    }
    text += "\n";
  }
  return text;
}

struct Site {
  Site() {
    std::string error;
    if (!dataserver::load_fixture_into(folder.data_dir(), "acqua", fixture(), "op1", &error)) {
      std::fprintf(stderr, "fixture: %s\n", error.c_str());
      std::exit(1);
    }
  }
  bench::ServedDataFolder folder;
};

Site& site() {
  static Site s;
  return s;
}

void BM_QueryControl(benchmark::State& state) {
  site();
  brenvox::RecordingMessageBoxes boxes;
  brenvox::forms::Services services;
  services.boxes = &boxes;
  brenvox::forms::Application app(services, "bench");
  brenvox::corvinde::EngineClientApi api;
  brenvox::corvinde::QueryResults results;
  QueryControl control(app, api, results);
  control.Host = "Acqua";
  control.User = "op1";
  control.Passwd = "pw1";
  control.Database = "acqua";
  control.Tipo = 1;
  if (control.Connessione() != 0) state.SkipWithError("no session");
  for (auto _ : state) {
    control.TestoDal = kSelect;
    control.Send();
    if (control.ExecR() != kRows || control.Colonne != kCols) state.SkipWithError("a short result");
    benchmark::DoNotOptimize(control.Dati(kRows, kCols));
  }
  if (!boxes.shown.empty()) state.SkipWithError(boxes.shown.front().text.c_str());
  control.Disconnessione();
  state.SetItemsProcessed(state.iterations() * kRows * kCols);
}
BENCHMARK(BM_QueryControl)->Unit(benchmark::kMillisecond);

// Runs a program and waits for its end; false on a failure.
bool run(CLHandle h, const char* text) {
  if (CLSend(h, text, -1) != 0 || CLExec(h) != 0) return false;
  int16_t r;
  while ((r = CLState(h)) == CL_RUNNING) {
  }
  return r == CL_ENDED;
}

void BM_RawClientApi(benchmark::State& state) {
  site();
  CLHandle h = 0;
  if (CLInit(&h, "Acqua", "op1", "pw1", "") != 0 || !run(h, "open database acqua;")) state.SkipWithError("no session");
  char buffer[257];
  for (auto _ : state) {
    if (!run(h, kSelect) || CLSend(h, "printall;", -1) != 0 || CLExec(h) != 0) state.SkipWithError("failed");
    int values = 0;
    int16_t r;
    for (;;) {
      uint16_t type = CL_TYPE_ANY, length = 256, scale = 0, flags = 0;
      r = CLGetItem(h, 50, &type, &length, &scale, &flags, buffer);
      if (r == 0 || r == 1) ++values;
      else if (r != CL_NO_ITEM) break;
    }
    if (r != CL_ENDED || values != kRows * kCols) state.SkipWithError("a short result");
  }
  CLEnd(h);
  state.SetItemsProcessed(state.iterations() * kRows * kCols);
}
BENCHMARK(BM_RawClientApi)->Unit(benchmark::kMillisecond);

void print_overhead(const bench::IterationTimes& times) {
  const auto control = times.seconds("BM_QueryControl");
  const auto raw = times.seconds("BM_RawClientApi");
  if (!control || !raw) return;
  std::printf("\n%d rows x %d columns: query control %.2f ms, raw client API %.2f ms, overhead %+.1f%%\n", kRows,
              kCols, *control * 1e3, *raw * 1e3, (*control / *raw - 1) * 100);
}

}  // namespace

int main(int argc, char** argv) { return bench::run_and_compare(argc, argv, print_overhead); }
