// INSERT throughput: single-row inserts into one table, each in its own
// transaction (autocommit), in transactions of 100, and 100,000 in one
// transaction. The engine's rounds
// are DAL programs run through the exported client API, in-process and over
// loopback TCP to the benchmark's serving thread; each program loops over
// 100 single-row INSERT statements. SQLite's rounds step a prepared INSERT
// on the same file with the same journal, durability and values, as the
// dataserver stores them. The engine's rounds run again on a data folder
// kept on PostgreSQL (a private cluster the run starts), beside libpq
// executing a prepared INSERT with the same values on the same table. At
// the end the run prints each rate against its backend's own. The bulk
// rounds (100,000 rows in one transaction, in-process, over TCP and SQLite
// direct) take seconds each, so they run after the others in interleaved
// rounds of their own and print their medians; --bulk_rounds=N sets how
// many (0 skips them).
#include <benchmark/benchmark.h>
#include <brenvox/cl.h>
#include <libpq-fe.h>
#include <sqlite3.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "bench/served/dal_session.h"
#include "bench/served/iteration_times.h"
#include "bench/served/postgresql_cluster.h"
#include "bench/served/served_data_folder.h"
#include "dataserver/server/fixture_admin.h"
#include "dataserver/store/site/sqlite_site.h"

namespace {

using bench::engine_session;
using bench::run_dal;

constexpr int kRowsPerRound = 100;
constexpr sqlite3_int64 kAmountStored = 1225;  // 12.25 in decimal(10,2), stored as whole hundredths

constexpr const char* kFixture =
    "table items\ncolumn id integer not null\ncolumn name char(20)\ncolumn amount decimal(10,2)\nkey id\n";

struct Fixture {
  Fixture() {
    std::string error;
    if (!dataserver::load_fixture_into(folder.data_dir(), "bench", kFixture, "op1", &error)) std::abort();
    engine_in_process = engine_session("AcquaMem");
    engine_tcp = engine_session("AcquaTcp");
    if (sqlite3_open_v2(dataserver::store::database_file_of(folder.data_dir(), "bench").c_str(), &sqlite,
                        SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX, nullptr) != SQLITE_OK ||
        sqlite3_prepare_v2(sqlite, "INSERT INTO items(id, name, amount) VALUES(?1, ?2, ?3)", -1, &insert,
                           nullptr) != SQLITE_OK)
      std::abort();
    grow_journal();
  }

  // A commit that lengthens the write-ahead journal also flushes the file's
  // size, so the first rounds to run would pay more than the rest: the
  // journal reaches its working length before anything is measured.
  void grow_journal() {
    constexpr int kWarmRows = 20000;
    if (sqlite3_exec(sqlite, "BEGIN", nullptr, nullptr, nullptr) != SQLITE_OK) std::abort();
    for (int i = 1; i <= kWarmRows; ++i) {
      sqlite3_bind_int64(insert, 1, -i);
      sqlite3_bind_text(insert, 2, "warm", -1, SQLITE_STATIC);
      sqlite3_bind_null(insert, 3);
      if (sqlite3_step(insert) != SQLITE_DONE) std::abort();
      sqlite3_reset(insert);
    }
    if (sqlite3_exec(sqlite, "COMMIT; DELETE FROM items;", nullptr, nullptr, nullptr) != SQLITE_OK) std::abort();
  }
  ~Fixture() {
    end_sessions();
    sqlite3_finalize(insert);
    sqlite3_close(sqlite);
  }
  void end_sessions() {
    if (engine_in_process) CLEnd(engine_in_process);
    if (engine_tcp) CLEnd(engine_tcp);
    engine_in_process = engine_tcp = 0;
  }

  bench::ServedDataFolder folder;
  CLHandle engine_in_process = 0, engine_tcp = 0;
  sqlite3* sqlite = nullptr;
  sqlite3_stmt* insert = nullptr;
  int next_id = 0;  // every round of every benchmark inserts new keys
};

Fixture& fixture() {
  static Fixture f;
  return f;
}

// One program of single-row INSERTs, inside BEGIN and COMMIT when grouped;
// it prints how many rows it inserted.
std::string insert_program(int first_id, bool grouped, int rows = kRowsPerRound) {
  const std::string loop = "declare integer i = 0, k = " + std::to_string(first_id) + "; while i < " +
                           std::to_string(rows) +
                           " { insert into items values (k + i, 'customer', 12.25); i++; } print i;";
  return grouped ? "begin; " + loop + " commit;" : loop;
}

void engine_insert_loop(benchmark::State& state, CLHandle h, bool grouped) {
  Fixture& f = fixture();
  const std::string expected = std::to_string(kRowsPerRound);
  for (auto _ : state) {
    const auto printed = run_dal(h, insert_program(f.next_id, grouped));
    f.next_id += kRowsPerRound;
    if (!printed || printed->size() != 1 || printed->front() != expected) {
      state.SkipWithError("the inserts did not all run");
      break;
    }
  }
  state.SetItemsProcessed(state.iterations() * kRowsPerRound);
}

void sqlite_exec(Fixture& f, const char* sql) {
  if (sqlite3_exec(f.sqlite, sql, nullptr, nullptr, nullptr) != SQLITE_OK) std::abort();
}

// The rows SQLite inserts directly, with new keys.
void sqlite_insert_rows(Fixture& f, int rows) {
  for (int i = 0; i < rows; ++i) {
    sqlite3_bind_int64(f.insert, 1, f.next_id++);
    sqlite3_bind_text(f.insert, 2, "customer", -1, SQLITE_STATIC);
    sqlite3_bind_int64(f.insert, 3, kAmountStored);
    if (sqlite3_step(f.insert) != SQLITE_DONE) std::abort();
    sqlite3_reset(f.insert);
  }
}

void sqlite_insert_loop(benchmark::State& state, bool grouped) {
  Fixture& f = fixture();
  for (auto _ : state) {
    if (grouped) sqlite_exec(f, "BEGIN");
    sqlite_insert_rows(f, kRowsPerRound);
    if (grouped) sqlite_exec(f, "COMMIT");
  }
  state.SetItemsProcessed(state.iterations() * kRowsPerRound);
}

void BM_InsertSqlite(benchmark::State& state) { sqlite_insert_loop(state, false); }
void BM_InsertSqliteGrouped(benchmark::State& state) { sqlite_insert_loop(state, true); }
void BM_EngineInsertInProcess(benchmark::State& state) { engine_insert_loop(state, fixture().engine_in_process, false); }
void BM_EngineInsertTcp(benchmark::State& state) { engine_insert_loop(state, fixture().engine_tcp, false); }
void BM_EngineInsertGroupedInProcess(benchmark::State& state) {
  engine_insert_loop(state, fixture().engine_in_process, true);
}
void BM_EngineInsertGroupedTcp(benchmark::State& state) { engine_insert_loop(state, fixture().engine_tcp, true); }

// The same table in a data folder kept on PostgreSQL, with engine sessions
// in-process and over TCP, and a libpq connection of its own for the
// reference.
struct PostgresqlFixture {
  explicit PostgresqlFixture(const std::string& conninfo) : folder(conninfo) {
    std::string error;
    if (!dataserver::load_fixture_into(folder.data_dir(), "bench", kFixture, "op1", &error)) std::abort();
    engine_in_process = engine_session("AcquaMem");
    engine_tcp = engine_session("AcquaTcp");
    raw = PQconnectdb(conninfo.c_str());
    if (PQstatus(raw) != CONNECTION_OK) std::abort();
    exec("SET search_path TO bench");
    PGresult* r = PQprepare(raw, "insert", "INSERT INTO items(id, name, amount) VALUES($1, $2, $3)", 0, nullptr);
    if (PQresultStatus(r) != PGRES_COMMAND_OK) std::abort();
    PQclear(r);
  }
  ~PostgresqlFixture() {
    end_sessions();
    PQfinish(raw);
  }
  void end_sessions() {
    if (engine_in_process) CLEnd(engine_in_process);
    if (engine_tcp) CLEnd(engine_tcp);
    engine_in_process = engine_tcp = 0;
  }
  void exec(const char* sql) {
    PGresult* r = PQexec(raw, sql);
    if (PQresultStatus(r) != PGRES_COMMAND_OK) std::abort();
    PQclear(r);
  }

  bench::ServedDataFolder folder;
  CLHandle engine_in_process = 0, engine_tcp = 0;
  PGconn* raw = nullptr;
  int next_id = 0;
};

// Null until a PostgreSQL benchmark has asked for it.
std::unique_ptr<PostgresqlFixture>& made_postgresql_fixture() {
  static std::unique_ptr<PostgresqlFixture> f;
  return f;
}

// Null when no cluster could be started; its benchmarks then skip.
PostgresqlFixture* postgresql_fixture() {
  [[maybe_unused]] static const bool made = [] {
    if (const auto conninfo = bench::postgresql_cluster().fresh_database("bench_insert"))
      made_postgresql_fixture() = std::make_unique<PostgresqlFixture>(*conninfo);
    return true;
  }();
  return made_postgresql_fixture().get();
}

void postgresql_insert_loop(benchmark::State& state, bool grouped) {
  PostgresqlFixture* f = postgresql_fixture();
  if (!f) {
    state.SkipWithError("no PostgreSQL cluster");
    return;
  }
  for (auto _ : state) {
    if (grouped) f->exec("BEGIN");
    for (int i = 0; i < kRowsPerRound; ++i) {
      const std::string id = std::to_string(f->next_id++);
      const char* values[] = {id.c_str(), "customer", "12.25"};
      PGresult* r = PQexecPrepared(f->raw, "insert", 3, values, nullptr, nullptr, 0);
      if (PQresultStatus(r) != PGRES_COMMAND_OK) std::abort();
      PQclear(r);
    }
    if (grouped) f->exec("COMMIT");
  }
  state.SetItemsProcessed(state.iterations() * kRowsPerRound);
}

// The engine's rounds on PostgreSQL; kept apart from the SQLite rounds' keys.
void engine_postgresql_insert_loop(benchmark::State& state, CLHandle PostgresqlFixture::*session, bool grouped) {
  PostgresqlFixture* f = postgresql_fixture();
  if (!f) {
    state.SkipWithError("no PostgreSQL cluster");
    return;
  }
  const std::string expected = std::to_string(kRowsPerRound);
  for (auto _ : state) {
    const auto printed = run_dal(f->*session, insert_program(f->next_id, grouped));
    f->next_id += kRowsPerRound;
    if (!printed || printed->size() != 1 || printed->front() != expected) {
      state.SkipWithError("the inserts did not all run");
      break;
    }
  }
  state.SetItemsProcessed(state.iterations() * kRowsPerRound);
}

void BM_InsertPostgresql(benchmark::State& state) { postgresql_insert_loop(state, false); }
void BM_InsertPostgresqlGrouped(benchmark::State& state) { postgresql_insert_loop(state, true); }
void BM_EngineInsertInProcessPostgresql(benchmark::State& state) {
  engine_postgresql_insert_loop(state, &PostgresqlFixture::engine_in_process, false);
}
void BM_EngineInsertTcpPostgresql(benchmark::State& state) {
  engine_postgresql_insert_loop(state, &PostgresqlFixture::engine_tcp, false);
}
void BM_EngineInsertGroupedInProcessPostgresql(benchmark::State& state) {
  engine_postgresql_insert_loop(state, &PostgresqlFixture::engine_in_process, true);
}
void BM_EngineInsertGroupedTcpPostgresql(benchmark::State& state) {
  engine_postgresql_insert_loop(state, &PostgresqlFixture::engine_tcp, true);
}

BENCHMARK(BM_InsertSqlite)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_EngineInsertInProcess)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_EngineInsertTcp)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_InsertSqliteGrouped)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_EngineInsertGroupedInProcess)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_EngineInsertGroupedTcp)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_InsertPostgresql)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_EngineInsertInProcessPostgresql)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_EngineInsertTcpPostgresql)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_InsertPostgresqlGrouped)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_EngineInsertGroupedInProcessPostgresql)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_EngineInsertGroupedTcpPostgresql)->Unit(benchmark::kMillisecond)->UseRealTime();

// How each engine rate compares with its backend doing the same inserts.
void print_ratios(const bench::IterationTimes& times) {
  const auto against = [&](const char* name, const char* base) {
    const auto a = times.seconds(name), b = times.seconds(base);
    if (!a || !b || *a <= 0) return;
    const char* backend = std::string_view(base).find("Postgresql") != std::string_view::npos ? "PostgreSQL" : "SQLite";
    std::printf("%s: %.0f rows per second, %.3f of %s's %.0f\n", name, kRowsPerRound / *a, *b / *a, backend,
                kRowsPerRound / *b);
  };
  against("BM_EngineInsertInProcess", "BM_InsertSqlite");
  against("BM_EngineInsertTcp", "BM_InsertSqlite");
  against("BM_EngineInsertGroupedInProcess", "BM_InsertSqliteGrouped");
  against("BM_EngineInsertGroupedTcp", "BM_InsertSqliteGrouped");
  against("BM_EngineInsertInProcessPostgresql", "BM_InsertPostgresql");
  against("BM_EngineInsertTcpPostgresql", "BM_InsertPostgresql");
  against("BM_EngineInsertGroupedInProcessPostgresql", "BM_InsertPostgresqlGrouped");
  against("BM_EngineInsertGroupedTcpPostgresql", "BM_InsertPostgresqlGrouped");
  // The two backends side by side under the same engine.
  const auto backends = [&](const char* what, const char* postgresql, const char* sqlite) {
    const auto p = times.seconds(postgresql), q = times.seconds(sqlite);
    if (p && q && *p > 0) std::printf("%s on PostgreSQL: %.3f of its rate on SQLite\n", what, *q / *p);
  };
  backends("engine autocommit inserts in-process", "BM_EngineInsertInProcessPostgresql", "BM_EngineInsertInProcess");
  backends("engine inserts in transactions of 100 in-process", "BM_EngineInsertGroupedInProcessPostgresql",
           "BM_EngineInsertGroupedInProcess");
}

// 100,000 rows in one transaction: rounds of SQLite direct, the engine
// in-process and over TCP in turn, so that all three see the same
// machine; the table is emptied between rounds, outside the times. Each
// engine round has a session of its own, logged in before its time
// starts and the only one open, as in a program with one session: an
// idle TCP session beside an in-process one costs every in-process
// request a poll of its socket.
constexpr int kBulkRows = 100000;

double seconds_of(const std::function<void()>& run) {
  const auto start = std::chrono::steady_clock::now();
  run();
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

double median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v[v.size() / 2];
}

void bulk_insert_rounds(int rounds) {
  Fixture& f = fixture();
  const std::string expected = std::to_string(kBulkRows);
  f.end_sessions();
  // An idle session of the PostgreSQL benchmarks would cost every request a
  // look at its socket; their folder, made later, would take the sessions.
  if (PostgresqlFixture* postgresql = made_postgresql_fixture().get()) postgresql->end_sessions();
  f.folder.make_current();
  const auto engine_bulk = [&](const char* host) {
    const CLHandle h = engine_session(host);
    const double seconds = seconds_of([&] {
      const auto printed = run_dal(h, insert_program(f.next_id, true, kBulkRows));
      if (!printed || printed->size() != 1 || printed->front() != expected) {
        std::fprintf(stderr, "the bulk inserts did not all run\n");
        std::abort();
      }
    });
    f.next_id += kBulkRows;
    CLEnd(h);
    return seconds;
  };
  std::vector<double> direct, in_process, tcp;
  for (int round = 0; round < rounds; ++round) {
    const auto empty_table = [&] { sqlite_exec(f, "DELETE FROM items"); };
    empty_table();
    direct.push_back(seconds_of([&] {
      sqlite_exec(f, "BEGIN");
      sqlite_insert_rows(f, kBulkRows);
      sqlite_exec(f, "COMMIT");
    }));
    empty_table();
    in_process.push_back(engine_bulk("AcquaMem"));
    empty_table();
    tcp.push_back(engine_bulk("AcquaTcp"));
    std::printf("bulk round %d: SQLite %.3f s, in-process %.3f s, over TCP %.3f s\n", round + 1, direct.back(),
                in_process.back(), tcp.back());
  }
  const double d = median(direct), p = median(in_process), t = median(tcp);
  std::printf("%d rows in one transaction, medians of %d rounds: SQLite direct %.3f s, in-process %.3f s (%.2fx), "
              "over TCP %.3f s (%.2fx)\n",
              kBulkRows, rounds, d, p, p / d, t, t / d);
}

// The number of bulk rounds the command line asks for, its argument taken
// out before the benchmark library reads the rest.
int bulk_rounds_argument(int& argc, char** argv) {
  constexpr std::string_view kFlag = "--bulk_rounds=";
  int rounds = 5;
  for (int i = 1; i < argc; ++i) {
    if (std::string_view(argv[i]).substr(0, kFlag.size()) != kFlag) continue;
    rounds = std::atoi(argv[i] + kFlag.size());
    std::memmove(argv + i, argv + i + 1, sizeof(char*) * (argc - i));
    --argc;
    break;
  }
  return rounds;
}

}  // namespace

int main(int argc, char** argv) {
  const int bulk_rounds = bulk_rounds_argument(argc, argv);
  const int status = bench::run_and_compare(argc, argv, print_ratios);
  if (bulk_rounds > 0) bulk_insert_rounds(bulk_rounds);
  return status;
}
