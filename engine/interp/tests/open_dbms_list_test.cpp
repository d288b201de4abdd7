// The list of open connections that DESCRIBE OPEN DBMS shows, after OPEN,
// USE and CLOSE ... DBMS ran through the client API: against the
// in-process dataserver and against a "dataserver serve" process reached
// under two names over loopback TCP.
#include <brenvox/cl.h>
#include <gtest/gtest.h>

#include <chrono>
#include <cstring>
#include <string>
#include <vector>

#include "dataserver/tests/client_folders.h"
#include "engine/base/error_codes.h"
#include "engine/net/dbms_list.h"
#include "engine/session/session.h"
#include "engine/wire/byte_fields.h"

namespace brenvox {
namespace {

constexpr std::size_t kBlockHeader = 40;

struct ListedConnection {
  int order;
  std::string name, protocol, brand;
};

class OpenDbmsList : public ::testing::Test {
 protected:
  void TearDown() override {
    if (handle_) CLEnd(handle_);
  }

  void login(const char* host) { ASSERT_EQ(CLInit(&handle_, host, "op1", "pw1", ""), 0); }

  // Runs a program to its end (ten seconds at most); the error code, 0 when
  // it ran cleanly.
  std::int32_t run(const std::string& text) {
    EXPECT_EQ(CLSend(handle_, text.c_str(), -1), 0);
    EXPECT_EQ(CLExec(handle_), 0);
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    std::int16_t state = CL_RUNNING;
    while ((state = CLState(handle_)) == CL_RUNNING && std::chrono::steady_clock::now() < deadline) {
    }
    EXPECT_NE(state, CL_RUNNING) << text;
    if (state != CL_ERROR) return 0;
    std::int32_t code = 0, code2 = 0;
    char t1[64], t2[64], message[256];
    CLGetErr(handle_, &code, &code2, t1, t2, message);
    return code;
  }

  // The rows that DESCRIBE OPEN DBMS builds from the session as it stands.
  std::vector<ListedConnection> listed() {
    SessionRecord* s = engine().table[(handle_ >> 16) - 1];
    DbmsList list;
    EXPECT_TRUE(dbms_list_open_connections(&list, s));
    const auto column = [&](const char* name) {
      for (const ColumnDescriptor& c : list.columns)
        if (std::strcmp(c.name, name) == 0) return c.data_offset;
      ADD_FAILURE() << name;
      return std::uint16_t{0};
    };
    const auto text = [&](const std::uint8_t* row, const char* name) {
      const std::uint8_t* at = row + column(name);
      return std::string(reinterpret_cast<const char*>(at + 2), wire::load_u16(at, wire::host_order()));
    };
    std::vector<ListedConnection> rows;
    for (std::uint16_t i = 0; i < dbms_list_row_count(list); ++i) {
      const std::uint8_t* row = &list.block[kBlockHeader + i * list.row_length];
      rows.push_back({wire::load_u16(row + column("order"), wire::host_order()), text(row, "brand"),
                      text(row, "prot"), text(row, "brtype")});
    }
    return rows;
  }

  void expect_list(const std::vector<ListedConnection>& want, const char* when) {
    const auto got = listed();
    ASSERT_EQ(got.size(), want.size()) << when;
    for (std::size_t i = 0; i < want.size(); ++i) {
      EXPECT_EQ(got[i].order, want[i].order) << when;
      EXPECT_EQ(got[i].name, want[i].name) << when;
      EXPECT_EQ(got[i].protocol, want[i].protocol) << when;
      EXPECT_EQ(got[i].brand, want[i].brand) << when;
    }
  }

  // Opens a second name, makes the first current, closes the second.
  void walk_through(const char* protocol) {
    // Control parameter 8 at 0 lists the protocol and brand columns.
    ASSERT_EQ(run("vardunectl 8 = 0;"), 0);
    expect_list({{1, "Acqua", protocol, "Quorvant"}}, "after the login");
    ASSERT_EQ(run("open Acqua2 dbms user 'op1' password 'pw1';"), 0);
    expect_list({{1, "Acqua2", protocol, "Quorvant"}, {2, "Acqua", protocol, "Quorvant"}}, "after OPEN");
    ASSERT_EQ(run("use Acqua dbms;"), 0);
    expect_list({{1, "Acqua", protocol, "Quorvant"}, {2, "Acqua2", protocol, "Quorvant"}}, "after USE");
    ASSERT_EQ(run("open Acqua2 dbms user 'op1' password 'pw1';"), 0);
    expect_list({{1, "Acqua", protocol, "Quorvant"}, {2, "Acqua2", protocol, "Quorvant"}}, "opening it again");
    ASSERT_EQ(run("close Acqua2 dbms;"), 0);
    expect_list({{1, "Acqua", protocol, "Quorvant"}}, "after CLOSE");
    ASSERT_EQ(run("close dbms;"), 0);
    expect_list({}, "after closing the last");
    EXPECT_EQ(run("use Acqua dbms;"), err::kUnknownBrand);
    EXPECT_EQ(run("close dbms;"), err::kNoConnection);
    // The pseudo name of the current connection opens nothing.
    ASSERT_EQ(run("open Acqua dbms user 'op1' password 'pw1'; vardunectl 8 = 32; open CurrentOpenDBMS dbms;"), 0);
    expect_list({{1, "Acqua", protocol, "Quorvant"}}, "after CurrentOpenDBMS");
    // Naming mode 2: the default brand's name is the current connection,
    // and the list shows that name alone.
    ASSERT_EQ(run("vardunectl 11 = 2; use Quorvant dbms; open Quorvant dbms;"), 0);
    expect_list({{1, "Quorvant", "", "Quorvant"}}, "in naming mode 2");
    ASSERT_EQ(run("close Quorvant dbms;"), 0);
    ASSERT_EQ(run("vardunectl 11 = 0;"), 0);
    expect_list({}, "after closing it by the default brand's name");
  }

  dataserver::testing::ClientFolders folders_;
  CLHandle handle_ = 0;
};

TEST_F(OpenDbmsList, InProcess) {
  login("Acqua");
  walk_through("mem");
}

TEST_F(OpenDbmsList, OneServerUnderTwoNamesOverTcp) {
  ASSERT_TRUE(folders_.serve(dataserver::testing::Transport::tcp, false, {"Acqua", "Acqua2"}));
  login("Acqua");
  walk_through("tcp");
  CLEnd(handle_);
  handle_ = 0;
  EXPECT_EQ(folders_.server()->stop(), 0);
}

}  // namespace
}  // namespace brenvox
