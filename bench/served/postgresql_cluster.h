// A private PostgreSQL cluster for one benchmark run, made and started by
// the tests' cluster script in a scratch state folder, stopped and removed
// when the object goes. Where none can be started (no server programs),
// the benchmark says so and runs its SQLite half alone.
#pragma once

#include <filesystem>
#include <optional>
#include <string>

namespace bench {

class PostgresqlCluster {
 public:
  PostgresqlCluster();
  ~PostgresqlCluster();
  PostgresqlCluster(const PostgresqlCluster&) = delete;
  PostgresqlCluster& operator=(const PostgresqlCluster&) = delete;

  bool running() const { return !conninfo_.empty(); }
  // The conninfo of a new empty database of the cluster named name; none
  // when the cluster is not running or the database cannot be made.
  std::optional<std::string> fresh_database(const std::string& name) const;

 private:
  std::filesystem::path state_;
  std::string conninfo_;  // of the cluster's maintenance database
};

// The run's cluster, started on first use.
PostgresqlCluster& postgresql_cluster();

}  // namespace bench
