// Table tests of the server list and what feeds it: list names, the column
// set under control parameter 8, rows and their block header, the lines of
// "connect.def", the connection a statement addresses, and closing one
// connection of a session.
#include <gtest/gtest.h>
#include <stdlib.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "engine/net/addressed_connection.h"
#include "engine/net/connection_definitions.h"
#include "engine/net/dbms_connections.h"
#include "engine/net/dbms_list.h"
#include "engine/session/session.h"
#include "engine/wire/byte_fields.h"

namespace brenvox {
namespace {

namespace bit = dbms_list_bit;

constexpr std::uint16_t kDefaultCp8 = 458;  // the shipped DBMS option word
// The four-byte row length at offset 36 is the last header field, so the first row starts at 40.
constexpr std::size_t kHeader = 40;

// Reads a list's block as a reader of row blocks does.
struct BlockView {
  const DbmsList& list;
  std::uint8_t reply_kind() const { return list.block[22]; }
  bool last() const { return list.block[32] != 0; }
  std::uint16_t rows() const { return wire::load_u16(&list.block[34], wire::host_order()); }
  std::uint32_t row_length() const { return wire::load_u32(&list.block[36], wire::host_order()); }
  const ColumnDescriptor& column(const char* name) const {
    for (const ColumnDescriptor& c : list.columns)
      if (std::strcmp(c.name, name) == 0) return c;
    // ADD_FAILURE marks the test as failed but does not leave the function, so a reference must
    // still be returned; the first column stands in, which needs a list with at least one column.
    ADD_FAILURE() << "no column " << name;
    return list.columns[0];
  }
  // Rows lie back to back at one fixed length, so row 1 starts at 40 + row_length. The index is
  // not checked and must be below rows().
  const std::uint8_t* row(std::size_t i) const { return &list.block[kHeader + i * row_length()]; }
  // A text field is a two-byte length in host order, then its characters: revision "7" reads
  // length 1 and one byte at data_offset + 2.
  std::string text(std::size_t i, const char* name) const {
    const ColumnDescriptor& c = column(name);
    const std::uint16_t n = wire::load_u16(row(i) + c.data_offset, wire::host_order());
    return std::string(reinterpret_cast<const char*>(row(i) + c.data_offset + 2), n);
  }
  std::int16_t order(std::size_t i) const {
    return static_cast<std::int16_t>(wire::load_u16(row(i) + column("order").data_offset, wire::host_order()));
  }
};

// Added parts follow the name as protocol, brand, zone, and a null part drops its separator too,
// which gives Acqua:nord and not Acqua::nord. Identifier names join with an underscore, turn a
// blank into one and replace a leading digit with a dollar sign. The name of 34 characters is cut
// to 31.
TEST(ServerList, ListNames) {
  struct Case {
    const char* name;
    const char* protocol;
    const char* brand;
    const char* zone;
    std::uint16_t cp8;
    const char* listed;
  } cases[] = {
      {"Acqua", "tcp", "Quorvant", "nord", 0, "Acqua"},
      {"Acqua", "tcp", "Quorvant", "nord", bit::kNameWithProtocol, "Acqua:tcp"},
      {"Acqua", "tcp", "Quorvant", "nord", bit::kNameWithProtocol | bit::kNameWithBrand | bit::kNameWithZone,
       "Acqua:tcp:Quorvant:nord"},
      {"Acqua", nullptr, nullptr, "nord", bit::kNameWithProtocol | bit::kNameWithZone, "Acqua:nord"},
      {"Acqua", "tcp", nullptr, nullptr, bit::kNameWithProtocol | bit::kIdentifierNames, "Acqua_tcp"},
      {"9 server", nullptr, nullptr, nullptr, bit::kIdentifierNames, "$_server"},
      {"A234567890123456789012345678901234", nullptr, nullptr, nullptr, 0, "A234567890123456789012345678901"},
  };
  for (const Case& c : cases)
    EXPECT_EQ(dbms_list_name(c.name, c.protocol, c.brand, c.zone, c.cp8), c.listed) << c.listed;
}

// A list has 11 fixed columns and 6 that depend on the option word, 17 in all; the order column
// goes in front and shifts the others by one.
TEST(ServerList, ColumnsFollowControlParameterEight) {
  struct Case {
    bool with_order;
    std::uint16_t cp8;
    std::vector<std::string> tail;  // names of the last six columns
    TypeWord options_type;
  } cases[] = {
      {false, kDefaultCp8, {"unused1", "unused2", "unused3", "unused4", "unused5", "unused6"}, 0x21007},
      {false, 0, {"brtype", "prot", "options", "zone", "server", "unused6"}, 0x101007},
      {true, 0, {"brtype", "prot", "options", "zone", "server", "unused6"}, 0x101007},
  };
  for (const Case& c : cases) {
    DbmsList list;
    ASSERT_TRUE(dbms_list_new(&list, c.with_order, true, c.cp8));
    ASSERT_EQ(list.columns.size(), c.with_order ? 18u : 17u);
    const std::size_t first = c.with_order ? 1 : 0;
    if (c.with_order) {
      EXPECT_STREQ(list.columns[0].name, "order");
      EXPECT_EQ(list.columns[0].type, 0x200Du);
    }
    const char* head[] = {"brand", "rev", "brparms", "dbparms", "tbparms", "struct",
                          "txns",  "types", "stmts", "queries", "aggfcns"};
    for (std::size_t i = 0; i < std::size(head); ++i) {
      EXPECT_STREQ(list.columns[first + i].name, head[i]);
      EXPECT_EQ(list.columns[first + i].type, 0x21007u) << head[i];
    }
    for (std::size_t i = 0; i < c.tail.size(); ++i) EXPECT_EQ(list.columns[first + 11 + i].name, c.tail[i]);
    // Index 13 is the 11 fixed columns plus 2, the third of the tail: options under word 0,
    // unused3 under 458, where it has the same type as the fixed columns.
    EXPECT_EQ(list.columns[first + 13].type, c.options_type);
    BlockView view{list};
    EXPECT_EQ(view.reply_kind(), 4);
    EXPECT_TRUE(view.last());
    EXPECT_EQ(view.rows(), 0);
    EXPECT_EQ(view.row_length(), list.row_length);
    // Seventeen texts of 31 characters, each with its two-byte length, take 17 * 33 = 561 bytes; a
    // row must be longer than that.
    EXPECT_GT(list.row_length, 17u * 33u);
  }
}

TEST(ServerList, RowsCarryTheBrandRecordAndTheOptionAdditions) {
  DbmsList list;
  // Each bit adds one part to the options text, in this order: \b with the brand, \p with the
  // protocol, \n with the name.
  const std::uint16_t cp8 = bit::kOptionsWithBrand | bit::kOptionsWithProtocol | bit::kOptionsWithName;
  ASSERT_TRUE(dbms_list_new(&list, false, false, cp8));
  DbmsListRow acqua;
  acqua.name = "Acqua";
  acqua.revision = 13603;
  acqua.brand = "Quorvant";
  acqua.protocol = "tcp";
  acqua.options = "";
  acqua.zone = "nord";
  ASSERT_TRUE(dbms_list_add_row(&list, acqua));
  DbmsListRow other = acqua;
  other.name = "Other";
  other.brand = "Nobody";  // no brand record: the capability columns stay empty
  other.options = "\\bMine";  // already has a brand option
  ASSERT_TRUE(dbms_list_add_row(&list, other));

  BlockView view{list};
  EXPECT_FALSE(view.last());
  ASSERT_EQ(view.rows(), 2);
  ASSERT_EQ(list.block.size(), kHeader + 2 * list.row_length);
  // The brand column holds the server's list name, while brtype holds its brand. The options of
  // Other already start with \bMine, so only \p and \n are added to them.
  struct Expect {
    const char* column;
    std::string first, second;
  } expected[] = {
      {"brand", "Acqua", "Other"},
      {"rev", "13603", "13603"},
      {"brparms", "YYY", ""},
      {"types", "YYYYYYYYYYYYYYNN", ""},
      {"aggfcns", "YYYYYYYY", ""},
      {"brtype", "Quorvant", "Nobody"},
      {"prot", "tcp", "tcp"},
      {"options", "\\bQuorvant\\ptcp\\nAcqua", "\\bMine\\ptcp\\nOther"},
      {"zone", "nord", "nord"},
      {"server", "Acqua", "Other"},
      {"unused6", "", ""},
  };
  for (const Expect& e : expected) {
    EXPECT_EQ(view.text(0, e.column), e.first) << e.column;
    EXPECT_EQ(view.text(1, e.column), e.second) << e.column;
  }
}

// The row sets a protocol and a zone, so the empty columns show that the option word holds them
// back. Blanks in the name become underscores, and the cut after 31 characters falls inside
// "past".
TEST(ServerList, ServerColumnsStayEmptyAndTextsAreCut) {
  DbmsList list;
  ASSERT_TRUE(dbms_list_new(&list, false, true, kDefaultCp8));
  DbmsListRow row;
  row.name = "A server name that runs well past the limit";
  row.brand = "Quorvant";
  row.protocol = "tcp";
  row.zone = "nord";
  ASSERT_TRUE(dbms_list_add_row(&list, row));
  BlockView view{list};
  EXPECT_EQ(view.text(0, "brand"), "A_server_name_that_runs_well_pa");
  EXPECT_EQ(view.text(0, "brparms"), "YYY");
  for (const char* empty : {"unused1", "unused2", "unused3", "unused4", "unused5", "unused6"})
    EXPECT_EQ(view.text(0, empty), "") << empty;
}

TEST(ServerList, OpenConnectionsCurrentFirstThenListOrder) {
  DbmsConnection a{}, b{}, c{};
  std::strcpy(a.name, "Acqua");
  std::strcpy(b.name, "Acqua2");
  std::strcpy(c.name, "Acqua3");
  a.next = &b;
  b.next = &c;
  for (DbmsConnection* x : {&a, &b, &c}) {
    std::strcpy(x->brand, "Quorvant");
    std::strcpy(x->zone, "nord");
  }
  b.revision = 7;
  DbmsList list;
  ASSERT_TRUE(dbms_list_new(&list, true, true, 0));
  // The current connection b and the head of the chain a are passed apart. The row of b comes
  // first and is not repeated when the chain reaches it: three rows, not four.
  ASSERT_TRUE(dbms_list_add_connections(&list, &b, &a));
  BlockView view{list};
  ASSERT_EQ(view.rows(), 3);
  const char* names[] = {"Acqua2", "Acqua", "Acqua3"};
  for (std::size_t i = 0; i < 3; ++i) {
    EXPECT_EQ(view.order(i), static_cast<std::int16_t>(i + 1));
    EXPECT_EQ(view.text(i, "brand"), names[i]);
    EXPECT_EQ(view.text(i, "server"), names[i]);
    EXPECT_EQ(view.text(i, "zone"), "nord");
  }
  EXPECT_EQ(view.text(0, "rev"), "7");
}

// Four of the eight lines survive. Engine, the line without a protocol, the one with an empty name
// and the one with an empty protocol are dropped. TCPIP reads as tcp with the carriage return
// gone, and a line without \b takes the default brand.
TEST(ServerList, ConnectionDefinitionLines) {
  char folder[] = "/tmp/brenvox-connect-def-XXXXXX";
  ASSERT_TRUE(mkdtemp(folder));
  const std::string path = std::string(folder) + "/connect.def";
  // The temporary stream is destroyed at the end of the statement, which flushes and closes the
  // file before it is read.
  std::ofstream(path) << "Acqua:tcp:\\bVardune\\znord\n"
                         "Engine:mem:\\tStandard DAL\n"
                         "Kept:tcp:\\tstandard dal\n"
                         "Bare:TCPIP\r\n"
                         "NoProtocol\n"
                         ":tcp:\n"
                         "NoProtocolField::\\zx\n"
                         "A234567890123456789012345678901234:tcp\n";
  struct Expect {
    const char* name;
    const char* protocol;
    const char* brand;
    const char* zone;
  } expected[] = {
      {"Acqua", "tcp", "Vardune", "nord"},
      {"Kept", "tcp", "Quorvant", ""},
      {"Bare", "tcp", "Quorvant", ""},
      {"A234567890123456789012345678901", "tcp", "Quorvant", ""},
  };
  const auto lines = net::read_connection_definitions(path);
  ASSERT_EQ(lines.size(), std::size(expected));
  for (std::size_t i = 0; i < lines.size(); ++i) {
    EXPECT_EQ(lines[i].name, expected[i].name);
    EXPECT_EQ(lines[i].protocol, expected[i].protocol) << expected[i].name;
    EXPECT_EQ(lines[i].brand, expected[i].brand) << expected[i].name;
    EXPECT_EQ(lines[i].zone, expected[i].zone) << expected[i].name;
  }
  EXPECT_TRUE(net::read_connection_definitions(std::string(folder) + "/missing.def").empty());
  std::filesystem::remove_all(folder);
}

// DESCRIBE DBMS reads "connect.def" where the host file is: the working
// folder when it holds the host file, else the system directory.
TEST(ServerList, KnownServersComeFromTheHostFileFolder) {
  char root[] = "/tmp/brenvox-known-servers-XXXXXX";
  ASSERT_TRUE(mkdtemp(root));
  const std::filesystem::path system = std::filesystem::path(root) / "system";
  const std::filesystem::path work = std::filesystem::path(root) / "work";
  std::filesystem::create_directories(system);
  std::filesystem::create_directories(work);
  setenv("BRENVOX_SYSTEM_DIR", system.c_str(), 1);
  // The working folder belongs to the whole process, so it is saved here and put back at the end.
  const auto old_cwd = std::filesystem::current_path();
  std::filesystem::current_path(work);
  std::ofstream(system / "connect.def") << "SystemOne:tcp\nEngine:mem:\\tStandard DAL\n";
  std::ofstream(work / "connect.def") << "WorkOne:tcp\nWorkTwo:ipc:\\bVardune\n";

  // ASSERT macros need a function that returns void, so this lambda, which returns the rows, uses
  // EXPECT.
  const auto names = [](std::uint8_t naming_mode) {
    DbmsList list;
    EXPECT_TRUE(dbms_list_known_servers(&list, naming_mode, 0));
    EXPECT_TRUE(dbms_list_last_block(list));
    BlockView view{list};
    std::vector<std::string> out;
    for (std::uint16_t i = 0; i < view.rows(); ++i) out.push_back(view.text(i, "brand") + "/" + view.text(i, "brtype"));
    return out;
  };
  // The working folder has a connect.def but no hosts.cl1 yet, so the system file is read; its
  // Engine line is dropped.
  EXPECT_EQ(names(0), (std::vector<std::string>{"SystemOne/Quorvant"}));
  std::ofstream(work / "hosts.cl1") << "WorkOne:tcp:127.0.0.1:1\n";
  EXPECT_EQ(names(0), (std::vector<std::string>{"WorkOne/Quorvant", "WorkTwo/Vardune"}));
  // In this naming mode the answer is one row for the default brand, in place of the two servers
  // in the file.
  EXPECT_EQ(names(kDbmsNamingDefaultBrand), (std::vector<std::string>{"Quorvant/Quorvant"}));
  // The host file still selects the working folder, so without a connect.def there the list is
  // empty and does not fall back to the system file.
  std::filesystem::remove(work / "connect.def");
  EXPECT_TRUE(names(0).empty());

  // Moving out first keeps the process from being left in a folder that no longer exists.
  std::filesystem::current_path(old_cwd);
  std::filesystem::remove_all(root);
}

// A session with three connections that are records only (no transport).
class SessionConnections : public ::testing::Test {
 protected:
  void SetUp() override {
    const char* names[] = {"Acqua", "Acqua2", "Acqua3"};
    DbmsConnection* next = nullptr;
    // Built from last to first, so that each record can point at the one already made; the chain
    // runs Acqua, Acqua2, Acqua3.
    for (int i = 2; i >= 0; --i) {
      auto* c = new DbmsConnection{};
      std::strcpy(c->name, names[i]);
      c->next = next;
      next = c;
      records[i] = c;
    }
    session.connections = records[0];
    // The middle record is current, so a test can tell the current connection from the head of the
    // chain.
    session.current_connection = records[1];
  }
  void TearDown() override {
    while (DbmsConnection* c = session.connections) {
      session.connections = c->next;
      delete c;
    }
    // The hooks are shared beyond this fixture, so they are cleared to keep one test's hook from
    // running in the next.
    dbms_close_hooks() = {};
  }
  SessionRecord session{};
  DbmsConnection* records[3] = {};
};

// No name means the current connection, and a name is matched without regard to case, even when
// nothing is current. The default brand is an unknown name in mode 0; under
// kDbmsNamingDefaultBrand it selects the current connection, or fails with kNoConnection when
// there is none.
TEST_F(SessionConnections, TheConnectionAStatementAddresses) {
  struct Case {
    const char* name;
    std::uint8_t naming_mode;
    bool has_current;
    int answer;  // index into records, -1 for none
    ErrorCode error;
  } cases[] = {
      {nullptr, 0, true, 1, 0},
      {"acqua3", 0, true, 2, 0},
      {"Acqua", 0, false, 0, 0},
      {nullptr, 0, false, -1, err::kNoConnection},
      {"Nothere", 0, true, -1, err::kUnknownBrand},
      {"Quorvant", 0, true, -1, err::kUnknownBrand},
      {"quorvant", kDbmsNamingDefaultBrand, true, 1, 0},
      {"Quorvant", kDbmsNamingDefaultBrand, false, -1, err::kNoConnection},
      {"Nothere", kDbmsNamingDefaultBrand, true, -1, err::kUnknownBrand},
  };
  for (const Case& c : cases) {
    session.option_cp11 = c.naming_mode;
    session.current_connection = c.has_current ? records[1] : nullptr;
    // Starts at a value that no case expects, so a 0 afterwards proves that the call wrote its
    // success.
    ErrorCode error = 1;
    DbmsConnection* got = addressed_connection(&session, c.name, &error);
    const char* what = c.name ? c.name : "(no name)";
    EXPECT_EQ(got, c.answer < 0 ? nullptr : records[c.answer]) << what;
    EXPECT_EQ(error, c.error) << what;
  }
}

// The hook lambda captures nothing, so it reports the connection it was given through this
// variable.
DbmsConnection* g_dropped = nullptr;

TEST_F(SessionConnections, ClosingTheCurrentOneMakesTheHeadCurrentAndDropsItsDatabases) {
  dbms_close_hooks().drop_database_refs = [](SessionRecord*, DbmsConnection* c) { g_dropped = c; };
  DbmsConnection* closing = records[1];
  dbms_connection_close(&session, closing);
  // The closed record is compared by address only and is not read again after the close.
  EXPECT_EQ(g_dropped, closing);
  EXPECT_EQ(session.current_connection, records[0]);
  EXPECT_EQ(session.connections, records[0]);
  // The chain 0, 1, 2 is now 0, 2, so the neighbours of the closed record are joined.
  EXPECT_EQ(records[0]->next, records[2]);
  // A connection that is not current leaves the current one alone.
  dbms_connection_close(&session, records[2]);
  EXPECT_EQ(session.current_connection, records[0]);
  EXPECT_EQ(records[0]->next, nullptr);
}

}  // namespace
}  // namespace brenvox
