// What the tests of the PostgreSQL layer share: the private cluster's
// conninfo, and a test fixture that gives each test a schema of its own
// (the test cases run as parallel processes against one cluster).
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "dataserver/store/backend.h"
#include "dataserver/store/postgresql/connection.h"

namespace dataserver::postgresql {

// The conninfo the cluster fixture of this ctest run wrote (add_gtest's
// POSTGRESQL option gives the runs folder in the environment); empty, and a
// test failure, without the fixture.
std::string test_cluster_conninfo();

// A backend connection on the cluster's SCHEMA, for a test that sets up
// tables and reads plans. A session fails at once on a held lock (its lock
// wait is 0 until it asks for more), but cases running at once also meet on
// PostgreSQL's own catalog, whose tables grow under a lock held for a moment:
// this connection waits for locks instead. Null with ERROR when refused.
std::unique_ptr<store::Connection> open_test_database(const std::string& schema, std::string* error);

class ClusterTest : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;
  // Another connection to the cluster, on the test's schema.
  std::unique_ptr<Connection> connect();
  // Runs SQL text on the first connection, failing the test on an error.
  void run(const std::string& sql);

  std::string schema_;
  std::unique_ptr<Connection> db_;
};

}  // namespace dataserver::postgresql
