// The engine library maps the PostgreSQL client library only for a
// PostgreSQL database: a session that logs in and reads a table of the
// in-process dataserver on SQLite leaves it out of the process. (That a
// session on PostgreSQL loads it is what every PostgreSQL test does.)
#include <brenvox/cl.h>
#include <gtest/gtest.h>

#include <fstream>
#include <string>

#include "dataserver/server/fixture_admin.h"
#include "dataserver/tests/client_folders.h"

namespace {

constexpr const char* kFixture =
    "table meters\n"
    "column serial integer not null\nkey serial\n"
    "row 100\nrow 101\nrow 102\n";

// The files mapped into this process, one line each.
std::string mapped_files() {
  std::ifstream maps("/proc/self/maps");
  return std::string(std::istreambuf_iterator<char>(maps), {});
}

// The output items of a program, one per line, and the engine's message
// when it fails.
std::string run(CLHandle h, const char* program) {
  std::string out;
  int16_t r = CLSend(h, program, -1);
  if (r == 0) r = CLExec(h);
  char buffer[256];
  while (r == 0) {
    uint16_t type = 64, length = sizeof buffer - 1, scale = 0, flags = 0;
    r = CLGetItem(h, -1, &type, &length, &scale, &flags, buffer);
    if (r == 0) out.append(buffer, length) += '\n';
  }
  if (r != CL_ENDED) {
    int32_t code = 0, code2 = 0;
    char t1[64] = "", t2[64] = "", message[256] = "";
    CLGetErr(h, &code, &code2, t1, t2, message);
    out += "error " + std::to_string(code) + ": " + message + "\n";
  }
  return out;
}

TEST(LibraryLoading, ASessionOnSqliteLeavesLibpqUnmapped) {
  dataserver::testing::ClientFolders folders;
  std::string error;
  ASSERT_TRUE(dataserver::load_fixture_into(folders.dir(), "water", kFixture, "op1", &error)) << error;
  ASSERT_TRUE(folders.serve(dataserver::testing::Transport::inprocess));
  CLHandle h = 0;
  ASSERT_EQ(CLInit(&h, "Acqua", "op1", "pw1", ""), 0);
  EXPECT_EQ(run(h, "open database water; select serial from meters order by serial into m; print $rows(m);"), "3\n");
  CLEnd(h);

  const std::string maps = mapped_files();
  // The engine and the SQLite store show, so the maps are read right.
  EXPECT_NE(maps.find("/libbrenvox.so"), std::string::npos) << maps;
  EXPECT_NE(maps.find("/libsqlite3.so"), std::string::npos) << maps;
  EXPECT_EQ(maps.find("/libpq.so"), std::string::npos) << maps;
}

}  // namespace
