// The query control's cost over the client API: the same 1,000-row,
// 10-column selection read through the control (Send, Exec, every value as
// a forms' value into the result table) and through loops of the client
// API that read each item as text into one buffer: one sends the very
// statements the control sends (the selection, "print $rows();",
// "print $cols();", "printall;"), the plainest sends only the selection and
// "printall;". In-process on one scratch data folder; at the end the run
// prints the control's overhead over both.
#include <benchmark/benchmark.h>
#include <brenvox/cl.h>

#include <cstdio>
#include <ctime>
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

bool run(CLHandle h, const char* text);
int read_all(CLHandle h, char* buffer);

struct Site {
  Site() {
    std::string error;
    if (!dataserver::load_fixture_into(folder.data_dir(), "acqua", fixture(), "op1", &error)) {
      std::fprintf(stderr, "fixture: %s\n", error.c_str());
      std::exit(1);
    }
    // One read before any is measured, so that no benchmark pays for the
    // first one's cold caches.
    CLHandle h = 0;
    char buffer[257];
    if (CLInit(&h, "Acqua", "op1", "pw1", "") != 0 || !run(h, "open database acqua;") || !run(h, kSelect) ||
        CLSend(h, "printall;", -1) != 0 || CLExec(h) != 0 || read_all(h, buffer) != kRows * kCols) {
      std::fprintf(stderr, "the first read failed\n");
      std::exit(1);
    }
    CLEnd(h);
  }
  bench::ServedDataFolder folder;
};

Site& site() {
  static Site s;
  return s;
}

// A query control with its own session on the benchmark's database,
// reading with Tipo 1 (no question before several rows).
struct ControlSession {
  ControlSession() : app(services(), "bench"), control(app, api, results) {
    control.Host = "Acqua";
    control.User = "op1";
    control.Passwd = "pw1";
    control.Database = "acqua";
    control.Tipo = 1;
    connected = control.Connessione() == 0;
  }
  ~ControlSession() { control.Disconnessione(); }
  brenvox::forms::Services services() {
    brenvox::forms::Services s;
    s.boxes = &boxes;
    return s;
  }
  // The selection through the control; false for a short result.
  bool read() {
    control.TestoDal = kSelect;
    control.Send();
    return control.ExecR() == kRows && control.Colonne == kCols;
  }

  brenvox::RecordingMessageBoxes boxes;
  brenvox::forms::Application app;
  brenvox::corvinde::EngineClientApi api;
  brenvox::corvinde::QueryResults results;
  QueryControl control;
  bool connected = false;
};

void BM_QueryControl(benchmark::State& state) {
  site();
  ControlSession session;
  if (!session.connected) state.SkipWithError("no session");
  for (auto _ : state) {
    if (!session.read()) state.SkipWithError("a short result");
    benchmark::DoNotOptimize(session.control.Dati(kRows, kCols));
  }
  if (!session.boxes.shown.empty()) state.SkipWithError(session.boxes.shown.front().text.c_str());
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

// Reads every item of the program that runs now as text; the number read,
// or -1 when the program failed.
int read_all(CLHandle h, char* buffer) {
  int values = 0;
  for (;;) {
    uint16_t type = CL_TYPE_ANY, length = 256, scale = 0, flags = 0;
    const int16_t r = CLGetItem(h, 50, &type, &length, &scale, &flags, buffer);
    if (r == 0 || r == 1) ++values;
    else if (r != CL_NO_ITEM) return r == CL_ENDED ? values : -1;
  }
}

// A raw session on the benchmark's database; 0 when it could not open.
CLHandle open_raw_session() {
  CLHandle h = 0;
  if (CLInit(&h, "Acqua", "op1", "pw1", "") != 0) return 0;
  if (!run(h, "open database acqua;")) {
    CLEnd(h);
    return 0;
  }
  return h;
}

// The read with the very statements the control sends: the selection, its
// row and column counts, then every value; false for a short result.
bool read_as_the_control_does(CLHandle h, char* buffer) {
  bool ok = run(h, kSelect);
  for (const char* count : {"print $rows();", "print $cols();"}) {
    ok = ok && CLSend(h, count, -1) == 0 && CLExec(h) == 0 && read_all(h, buffer) == 1;
  }
  return ok && CLSend(h, "printall;", -1) == 0 && CLExec(h) == 0 && read_all(h, buffer) == kRows * kCols;
}

void BM_RawClientApi(benchmark::State& state) {
  site();
  const CLHandle h = open_raw_session();
  if (!h) state.SkipWithError("no session");
  char buffer[257];
  for (auto _ : state) {
    if (!read_as_the_control_does(h, buffer)) state.SkipWithError("a short result");
  }
  CLEnd(h);
  state.SetItemsProcessed(state.iterations() * kRows * kCols);
}
BENCHMARK(BM_RawClientApi)->Unit(benchmark::kMillisecond);

// The plainest loop: the selection, then every value, no counts.
// The plainest loop: the selection, then every value, no counts.
void BM_RawClientApiWithoutCounts(benchmark::State& state) {
  site();
  const CLHandle h = open_raw_session();
  if (!h) state.SkipWithError("no session");
  char buffer[257];
  for (auto _ : state) {
    const bool ok = run(h, kSelect) && CLSend(h, "printall;", -1) == 0 && CLExec(h) == 0 &&
                    read_all(h, buffer) == kRows * kCols;
    if (!ok) state.SkipWithError("a short result");
  }
  CLEnd(h);
  state.SetItemsProcessed(state.iterations() * kRows * kCols);
}
BENCHMARK(BM_RawClientApiWithoutCounts)->Unit(benchmark::kMillisecond);

// This thread's processor time, which other processes on a busy machine do
// not add to.
double thread_seconds() {
  timespec t{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
  return double(t.tv_sec) + double(t.tv_nsec) * 1e-9;
}

// The two reads in turn, each round once through the control and once
// through the raw loop with the same statements, on this thread's processor
// time: a busy machine slows both alike, so their ratio holds.
void BM_ControlAgainstRawInTurn(benchmark::State& state) {
  site();
  ControlSession session;
  const CLHandle h = open_raw_session();
  if (!session.connected || !h) state.SkipWithError("no session");
  char buffer[257];
  double control_seconds = 0, raw_seconds = 0;
  for (auto _ : state) {
    const double start = thread_seconds();
    const bool control_read = session.read();
    const double middle = thread_seconds();
    if (!control_read || !read_as_the_control_does(h, buffer)) state.SkipWithError("a short result");
    control_seconds += middle - start;
    raw_seconds += thread_seconds() - middle;
  }
  CLEnd(h);
  const double rounds = double(state.iterations());
  state.counters["control_ms"] = control_seconds / rounds * 1e3;
  state.counters["raw_ms"] = raw_seconds / rounds * 1e3;
  state.counters["overhead_pct"] = (control_seconds / raw_seconds - 1) * 100;
}
BENCHMARK(BM_ControlAgainstRawInTurn)->Unit(benchmark::kMillisecond);

void print_overhead(const bench::IterationTimes& times) {
  const auto control = times.seconds("BM_QueryControl");
  const auto raw = times.seconds("BM_RawClientApi");
  const auto plainest = times.seconds("BM_RawClientApiWithoutCounts");
  if (!control || !raw || !plainest) return;
  std::printf("\n%d rows x %d columns: query control %.2f ms; raw client API, same statements %.2f ms "
              "(control overhead %+.1f%%); without the counts %.2f ms (%+.1f%%)\n",
              kRows, kCols, *control * 1e3, *raw * 1e3, (*control / *raw - 1) * 100, *plainest * 1e3,
              (*control / *plainest - 1) * 100);
}

}  // namespace

int main(int argc, char** argv) { return bench::run_and_compare(argc, argv, print_overhead); }
