// The benchmarks' private PostgreSQL cluster.
#include "bench/served/postgresql_cluster.h"

#include <libpq-fe.h>
#include <stdlib.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <regex>
#include "platform/os/tests/beside_this_program.h"

namespace bench {
namespace {

// Runs the cluster script with a command on the state folder; true on success.
bool cluster_script(const char* command, const std::filesystem::path& state) {
  // The single quotes keep each path one shell word, even with spaces in it.
  const std::string line = std::string("'") + ::brenvox::testing::beside_this_program(BRENVOX_TEST_CLUSTER_SCRIPT) + "' " + command + " '" + state.string() + "'";
  return std::system(line.c_str()) == 0;
}

}  // namespace

PostgresqlCluster::PostgresqlCluster() {
  char tmpl[] = "/tmp/brenvox-bench-pg-XXXXXX";
  // mkdtemp writes the final name into tmpl, hence a writable array. On failure state_ stays empty
  // and the destructor does nothing.
  if (!mkdtemp(tmpl)) return;
  // Set before the start, so that the destructor also stops and removes a cluster whose start
  // failed.
  state_ = tmpl;
  if (!cluster_script("start", state_)) {
    std::printf("PostgreSQL: no private cluster could be started; its benchmarks are skipped\n");
    return;
  }
  std::ifstream in(state_ / "conninfo");
  std::getline(in, conninfo_);
}

PostgresqlCluster::~PostgresqlCluster() {
  if (state_.empty()) return;
  cluster_script("stop", state_);
  std::filesystem::remove_all(state_);
}

std::optional<std::string> PostgresqlCluster::fresh_database(const std::string& name) const {
  if (!running()) return std::nullopt;
  PGconn* conn = PQconnectdb(conninfo_.c_str());
  bool made = PQstatus(conn) == CONNECTION_OK;
  if (made) {
    // The name goes in unquoted and again into the connection string, so it must be a plain
    // lower-case identifier.
    PGresult* result = PQexec(conn, ("CREATE DATABASE " + name).c_str());
    made = PQresultStatus(result) == PGRES_COMMAND_OK;
    PQclear(result);
  }
  // libpq needs PQfinish even after a failed connection.
  PQfinish(conn);
  if (!made) return std::nullopt;
  // With name t1, "dbname=postgres port=5433" becomes "dbname=t1 port=5433".
  return std::regex_replace(conninfo_, std::regex("dbname=[^ ]*"), "dbname=" + name);
}

PostgresqlCluster& postgresql_cluster() {
  // Started on the first call and shared afterwards; its destructor runs on a normal exit or
  // std::exit, but not on std::abort.
  static PostgresqlCluster cluster;
  return cluster;
}

}  // namespace bench
