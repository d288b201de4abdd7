// Data-definition requests on a logged-in connection: the server's own
// check of the user's standing, malformed requests, and the one backend
// transaction: a request that fails, however far it got, leaves both the
// backend schema and the catalog exactly as they were.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <string>

#include "dataserver/server/fixture_admin.h"
#include "dataserver/server/server_connection.h"
#include "dataserver/server/server_context.h"
#include "dataserver/server/tests/request_messages.h"
#include "dataserver/server/tests/select_fixture.h"
#include "dataserver/server/tests/temp_data_folder.h"
#include "dataserver/accounts/user_admin.h"
#include "dataserver/store/site/site.h"
#include "dataserver/store/sqlite/sqlite_backend.h"
#include "engine/base/error_codes.h"
#include "engine/wire/dictionary_layout.h"
#include "engine/wire/opcodes.h"
#include "engine/wire/packed_layout.h"
#include "engine/wire/query_tree.h"

namespace dataserver::testing::definition_test {
namespace {

using namespace brenvox;

// The offsets below count from the start of a record that still has its transport area. This is
// the part that message() cuts off, so it is subtracted wherever an offset is used on a message
// already cut.
constexpr std::size_t definition_t = wire::kMessageTransportBytes;
// The reply room that both message() and packed() state in their requests.
constexpr std::uint32_t kDefinitionReply = 1024;
constexpr std::uint8_t kDoneReply = 21;
// Object keys join a kind and an id. The fixture's customers are table 1 and its meters table 2;
// no table has the id 77.
const wire::ObjectKey kDefinitionCustomers = wire::make_object_key(wire::OK_TABLE, 1);
const wire::ObjectKey kMeters = wire::make_object_key(wire::OK_TABLE, 2);
const wire::ObjectKey kNoTable = wire::make_object_key(wire::OK_TABLE, 77);

// Record offsets of the requests.
constexpr std::size_t kDatabaseAt = 48, kNameAt = 52, kCreatorAt = 84, kTableColumnCountAt = 120;
// Drop keys take four bytes each from offset 56, so a record of 60 bytes holds one key and a
// record of 64 holds two. The new name of a rename has 32 bytes from 56, which gives the full
// record of 88.
constexpr std::size_t kDropCountAt = 52, kDropKeysAt = 56, kRenameKeyAt = 52, kRenameNameAt = 56;
// The action is a 16-bit field. Left at 0 it adds the column described from offset 64 on; 1 drops
// the column whose number stands at offset 60.
constexpr std::size_t kAlterTableAt = 52, kAlterActionAt = 56, kAlterColumnAt = 60, kAddNameAt = 64;
// Kind 1 means that the field at 100 holds a type word. The composite cases leave the kind at 0
// and give a member count instead.
constexpr std::size_t kAddKindAt = 96, kAddTypeAt = 100, kAddNullsAt = 104, kAddMemberCountAt = 106;
// Member column numbers are 16 bits each, so a record of 112 bytes has room for two, at 108 and
// 110.
constexpr std::size_t kAddMembersAt = 108;
// With 0 in the first field the rule belongs to a domain, and the owner field holds that domain's
// key.
constexpr std::size_t kRuleForTableAt = 120, kRuleOwnerAt = 124;
constexpr OperatorWord kAtLeast = 0x10920000;  // >=
// A reorganisation names its database, creator and table by text, in fields 32 bytes apart. The
// database name therefore begins at 48, where the other requests hold the database number.
constexpr std::size_t kReorgDatabaseAt = 48, kReorgCreatorAt = 80, kReorgTableAt = 112, kReorgSize = 152;
constexpr std::size_t kMaintainedTableAt = 52, kAccessAt = 58, kMaintenanceSize = 60;
constexpr std::uint8_t kReadOnly = 1, kUpdateAccess = 2;

class DefinitionRecordingLink : public PeerLink {
 public:
  void send(Stream, std::vector<std::uint8_t> message) override { last = std::move(message); }
  std::vector<std::uint8_t> last;
};

// A request record laid out as the client lays it out.
struct Record {
  std::vector<std::uint8_t> bytes;
  // The record starts as zeros, so a field that a test does not set is sent as 0 and a name
  // shorter than its field is already ended.
  Record(std::uint8_t kind, std::size_t size, std::uint32_t database) : bytes(size, 0) {
    bytes[wire::kRequestKindOffset] = kind;
    u32(kDatabaseAt, database);
  }
  // The setters return the record so that calls can be chained. They do not compare the offset
  // with the record's size: the size given to the constructor must cover every field that is set.
  Record& u16(std::size_t at, std::uint16_t v) {
    wire::store_u16(bytes.data() + at, v, wire::host_order());
    return *this;
  }
  Record& u32(std::size_t at, std::uint32_t v) {
    wire::store_u32(bytes.data() + at, v, wire::host_order());
    return *this;
  }
  Record& name(std::size_t at, const char* text) {
    // Copies no ending zero and relies on the zeros already there. A text must stay shorter than
    // its field of 32 bytes, or it would run on into the next one, for example from the name at 52
    // into the creator at 84.
    std::memcpy(bytes.data() + at, text, std::strlen(text));
    return *this;
  }
  // The message as sent: no transport area, no packing.
  std::vector<std::uint8_t> message() const {
    std::vector<std::uint8_t> m(bytes.begin() + definition_t, bytes.end());
    // The length is that of the message after the cut, so it must be taken from m and not from
    // bytes. The record itself stays unchanged and can be sent again.
    wire::store_u32(m.data() + wire::kRequestLengthOffset - definition_t, static_cast<std::uint32_t>(m.size()), wire::host_order());
    wire::store_u32(m.data() + wire::kRequestCapacityOffset - definition_t, kDefinitionReply, wire::host_order());
    return m;
  }
};

// The tests keep a backend connection of their own in file, beside the server's. They use it to
// prepare rows and to see what a request really left behind, without relying on the server's
// replies.
class DefinitionTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string error;
    ASSERT_TRUE(load_fixture_into(folder.dir(), "demo", kSelectFixture, "op1", &error)) << error;
    // op2 is a user of the database with no standing: no RESOURCE, not an administrator.
    ASSERT_TRUE(add_user(folder.dir(), "op2", "pw2", false, &error)) << error;
    file = store::open_site(folder.dir(), nullptr)->open_database("demo", store::Access::read_write, nullptr);
    ASSERT_TRUE(file);
    // Only the id and the names are given, so op2's standing is whatever the catalog's defaults
    // say. The key is the name in capitals, the form in which the rule test looks users up.
    ASSERT_TRUE(file->execute("INSERT INTO catalog_users(id, name, name_key) VALUES(5, 'op2', 'OP2')", &error));
    server = ServerContext::open(folder.dir(), ServerSettings{}, &error);
    ASSERT_TRUE(server) << error;
  }
  // Closes the test's own connection first. By the order of the members alone it would stay open
  // until after the server was gone.
  void TearDown() override { file.reset(); }

  std::unique_ptr<ServerConnection> open_as(const char* user, const char* password) {
    auto c = std::make_unique<ServerConnection>(*server, link, err::kCategoryTcp);
    EXPECT_TRUE(c->receive(Stream::in_band, login_message(user, password)));
    EXPECT_TRUE(c->receive(Stream::in_band, open_request(op::kOpenDatabase, "demo", kFirstOpenRoom)));
    // Each call overwrites the number. Tests with two connections use the number of the later open
    // for both, so they depend on both opens being answered with the same one. After a failed open
    // this would hold a status word instead.
    database = reply_word24(link.last);
    return c;
  }
  std::vector<std::uint8_t> ask(ServerConnection& c, const std::vector<std::uint8_t>& message) {
    EXPECT_TRUE(c.receive(Stream::in_band, message));
    return link.last;
  }
  // The backend schema and every catalog row that data definition touches.
  std::string snapshot() {
    // Objects, columns and keys are compared by content, but indexes, domains and the two fixture
    // tables by row count only. A test that changes rows in place, or touches another table, needs
    // a query of its own here.
    static const char* const kQueries[] = {
        "SELECT group_concat(sql, ';') FROM (SELECT sql FROM sqlite_master ORDER BY name)",
        "SELECT group_concat(kind || ':' || id || ':' || owner_id || ':' || name, ';') FROM catalog_objects",
        "SELECT group_concat(object_id || ':' || number || ':' || name || ':' || nulls_ok, ';') FROM catalog_columns",
        "SELECT group_concat(id || ':' || table_id || ':' || column_number, ';') FROM catalog_keys",
        "SELECT count(*) FROM catalog_indexes", "SELECT count(*) FROM catalog_domains",
        "SELECT count(*) FROM customers", "SELECT count(*) FROM meters"};
    std::string out;
    for (const char* sql : kQueries) {
      auto s = file->prepare(sql);
      // Each query is an aggregate and so returns one row even over an empty table. A question
      // mark therefore stands for a query that could not be read, not for one that found nothing.
      out += (s->step() == store::Step::row ? s->text(0) : "?") + "\n";
    }
    return out;
  }
  Record create_table(const char* name, const char* creator = "") {
    // The column count is 1 whatever list packed() adds later. An empty creator stands for the
    // user who asks, which is why op1 may drop the table it made this way.
    Record r(op::kCreateTable, 124, database);
    r.name(kNameAt, name).name(kCreatorAt, creator).u16(kTableColumnCountAt, 1);
    return r;
  }
  std::vector<std::uint8_t> packed(const Record& r, std::vector<TableColumnEntry> columns) {
    DataDefinitionStatement s;
    // The record goes in whole, transport area included, unlike in message(). statement_request
    // then encodes it together with its columns.
    s.record = r.bytes;
    s.columns = std::move(columns);
    return statement_request(StatementRecord(std::move(s)), kDefinitionReply);
  }
  static TableColumnEntry column(const char* name, std::uint16_t kind, std::uint32_t type_or_domain) {
    TableColumnEntry c;
    // The number is fixed at 1, so this helper suits tables of one column. Kind 1 takes a type
    // word as the last argument and kind 2 the key of a domain.
    c.number = 1;
    std::strcpy(c.name, name);
    c.kind = kind;
    c.type_or_domain = type_or_domain;
    c.nulls_allowed = 1;
    return c;
  }

  TempDataFolder folder;
  std::unique_ptr<store::Connection> file;
  std::unique_ptr<ServerContext> server;
  DefinitionRecordingLink link;
  std::uint32_t database = 0;
};

TEST_F(DefinitionTest, RefusedAndMalformedRequestsChangeNothing) {
  auto owner = open_as("op1", "pw1");
  auto stranger = open_as("op2", "pw2");
  // The number came from op2's open and is used in op1's requests too. Adding 9 gives a number
  // under which nothing is open.
  const std::uint32_t demo = database;
  const auto integer = column("a", 1, kInteger);
  struct Case {
    const char* what;
    ServerConnection& by;
    std::vector<std::uint8_t> message;
    // The main error and the one that explains it; 0 means that there is no second one. Both are
    // compared, so a refusal for the wrong reason fails too.
    ErrorCode code, code2;
  };
  // Several records claim more than they hold. A list of 500 drop keys would run from 56 to 2056
  // in a record of 60 bytes, and 40 members from 108 to 188 in one of 112. The short rename ends
  // four bytes into its name. "SERIAL" clashes with the column serial, because names are compared
  // without regard to case.
  const Case cases[] = {
      {"no RESOURCE standing", *stranger, packed(create_table("t1"), {integer}), err::kCommandPrivilege,
       err::kResourceRequired},
      {"a name taken", *owner, packed(create_table("customers"), {integer}), err::kObjectExists, 0},
      {"a name that is no identifier", *owner, packed(create_table("t 1"), {integer}), err::kIncorrectStatementSyntax, 0},
      {"an unknown creator", *owner, packed(create_table("t1", "nobody"), {integer}), err::kIllegalCreator, 0},
      {"a column of no domain", *owner,
       packed(create_table("t1"), {column("a", 2, wire::make_object_key(wire::OK_DOMAIN, 9))}), err::kUnknownObject,
       0},
      {"no columns", *owner, packed(create_table("t1"), {}), err::kIncorrectStatementSyntax, 0},
      {"another database", *owner, packed(Record(op::kCreateTable, 124, demo + 9).name(kNameAt, "t1"), {integer}),
       err::kUnknownDatabase, 0},
      {"a stranger drops a table", *stranger,
       Record(op::kDropTable, 60, demo).u16(kDropCountAt, 1).u32(kDropKeysAt, kMeters).message(),
       err::kObjectPrivilege, err::kDbaOrCreator},
      {"a drop list longer than its record", *owner,
       Record(op::kDropTable, 60, demo).u16(kDropCountAt, 500).u32(kDropKeysAt, kMeters).message(),
       err::kIncorrectStatementSyntax, 0},
      {"a drop of a key as a table", *owner,
       Record(op::kDropTable, 60, demo).u16(kDropCountAt, 1).u32(kDropKeysAt, wire::make_object_key(wire::OK_KEY, 1))
           .message(),
       err::kUnknownObject, 0},
      // The first table is dropped before the second is found missing: the
      // whole request is rolled back.
      {"a drop that fails half way", *owner,
       Record(op::kDropTable, 64, demo).u16(kDropCountAt, 2).u32(kDropKeysAt, kMeters).u32(kDropKeysAt + 4, kNoTable)
           .message(),
       err::kUnknownObject, 0},
      {"a rename to a taken name", *owner,
       Record(op::kRename, 88, demo).u32(kRenameKeyAt, kMeters).name(kRenameNameAt, "customers").message(),
       err::kObjectExists, 0},
      {"a rename to no identifier", *owner,
       Record(op::kRename, 88, demo).u32(kRenameKeyAt, kMeters).name(kRenameNameAt, "x\"y").message(),
       err::kIncorrectStatementSyntax, 0},
      {"a short rename", *owner, Record(op::kRename, 60, demo).u32(kRenameKeyAt, kMeters).message(),
       err::kIncorrectStatementSyntax, 0},
      {"a new column that forbids NULLs", *owner,
       Record(op::kAlterTable, 108, demo).u32(kAlterTableAt, kMeters).name(kAddNameAt, "extra").u16(kAddKindAt, 1)
           .u32(kAddTypeAt, kInteger).u16(kAddNullsAt, 0).message(),
       err::kNewColumnNulls, 0},
      {"a new column named like one there", *owner,
       Record(op::kAlterTable, 108, demo).u32(kAlterTableAt, kMeters).name(kAddNameAt, "SERIAL").u16(kAddKindAt, 1)
           .u32(kAddTypeAt, kInteger).u16(kAddNullsAt, 1).message(),
       err::kColumnExists, 0},
      {"dropping a key's column", *owner,
       Record(op::kAlterTable, 62, demo).u32(kAlterTableAt, kMeters).u16(kAlterActionAt, 1).u16(kAlterColumnAt, 1)
           .message(),
       err::kObjectInUse, 0},
      {"a composite column over a column the table lacks", *owner,
       Record(op::kAlterTable, 112, demo).u32(kAlterTableAt, kMeters).name(kAddNameAt, "pair").u16(kAddNullsAt, 1)
           .u16(kAddMemberCountAt, 2).u16(kAddMembersAt, 1).u16(kAddMembersAt + 2, 99).message(),
       err::kUnknownObject, 0},
      {"a composite column naming a member twice", *owner,
       Record(op::kAlterTable, 112, demo).u32(kAlterTableAt, kMeters).name(kAddNameAt, "pair").u16(kAddNullsAt, 1)
           .u16(kAddMemberCountAt, 2).u16(kAddMembersAt, 1).u16(kAddMembersAt + 2, 1).message(),
       err::kUnknownObject, 0},
      {"a composite column with more members than its record holds", *owner,
       Record(op::kAlterTable, 112, demo).u32(kAlterTableAt, kMeters).name(kAddNameAt, "pair").u16(kAddNullsAt, 1)
           .u16(kAddMemberCountAt, 40).u16(kAddMembersAt, 1).u16(kAddMembersAt + 2, 2).message(),
       err::kUnknownObject, 0},
      {"an unknown ALTER TABLE action", *owner,
       Record(op::kAlterTable, 108, demo).u32(kAlterTableAt, kMeters).u16(kAlterActionAt, 9).message(),
       err::kIncorrectStatementSyntax, 0},
  };
  // Taken once, before the first case. A change that one case leaves behind therefore also fails
  // the cases after it, and the first failure reported is the one to look at.
  const std::string before = snapshot();
  for (const Case& c : cases) {
    const auto reply = ask(c.by, c.message);
    // The second code comes first in make_status_word, the reverse of the order in Case.
    EXPECT_EQ(reply_status(reply), wire::make_status_word(c.code2, c.code)) << c.what;
    EXPECT_EQ(snapshot(), before) << c.what;
  }
  // A packed record that does not read back is refused as inconsistent.
  auto broken = packed(create_table("t1"), {integer});
  // Drops the last four bytes, so the packed record ends before its contents do.
  broken.resize(broken.size() - 4);
  EXPECT_EQ(reply_error(ask(*owner, broken)), err::kRecordInconsistent);
  EXPECT_EQ(snapshot(), before);
}

TEST_F(DefinitionTest, ACreationAnswersItsIdAndChangesBothSchemaAndCatalog) {
  auto owner = open_as("op1", "pw1");
  const auto reply = ask(*owner, packed(create_table("t1"), {column("a", 1, kInteger)}));
  ASSERT_EQ(reply_kind(reply), kDoneReply);
  // The reply carries the bare id and not an object key, so the drop below has to join it with the
  // table kind first.
  const std::uint32_t id = reply_word24(reply);
  {
    // The block lets both statements go before the drops are sent. In SQLite a SELECT left
    // standing on a row keeps its read transaction open, which can hold up a change made by
    // another connection.
    auto o = file->prepare("SELECT name FROM catalog_objects WHERE kind = ?1 AND id = ?2");
    ASSERT_EQ(o->bind(1, std::int64_t{wire::OK_TABLE}).bind(2, std::int64_t{id}).step(), store::Step::row);
    EXPECT_EQ(o->text(0), "t1");
    auto s = file->prepare("SELECT sql FROM sqlite_master WHERE name = 't1'");
    ASSERT_EQ(s->step(), store::Step::row);
    // The whole text is compared: names are quoted, the type word becomes INTEGER, and a column
    // that allows NULLs gets no further clause.
    EXPECT_EQ(s->text(0), "CREATE TABLE \"t1\" (\"a\" INTEGER)");
  }
  // The stranger may not drop it; its owner may.
  auto stranger = open_as("op2", "pw2");
  const auto drop = Record(op::kDropTable, 60, database).u16(kDropCountAt, 1)
                        .u32(kDropKeysAt, wire::make_object_key(wire::OK_TABLE, id)).message();
  EXPECT_EQ(reply_word24(ask(*stranger, drop)), wire::make_status_word(err::kDbaOrCreator, err::kObjectPrivilege));
  // The very message that was refused to op2 is accepted from op1, so the refusal depended on the
  // user and not on the request.
  EXPECT_EQ(reply_kind(ask(*owner, drop)), kDoneReply);
  auto gone = file->prepare("SELECT count(*) FROM sqlite_master WHERE name = 't1'");
  ASSERT_EQ(gone->step(), store::Step::row);
  EXPECT_EQ(gone->number(0), 0);
}

// Maintenance requests as a client that skips its own checks sends them:
// the server refuses what the user may not do, and does the rest.
TEST_F(DefinitionTest, TableMaintenanceIsCheckedAndDoneByTheServer) {
  auto owner = open_as("op1", "pw1");
  auto stranger = open_as("op2", "pw2");
  const auto reorg = [](const char* database, const char* creator, const char* table) {
    Record r(op::kReorg, kReorgSize, 0);
    // The constructor has already stored the number 0 at offset 48; the database name is written
    // over it. The parameter database hides the fixture's member of that name.
    return r.name(kReorgDatabaseAt, database).name(kReorgCreatorAt, creator).name(kReorgTableAt, table).message();
  };
  const auto on_table = [&](std::uint8_t kind, wire::ObjectKey table, std::uint8_t access = 0) {
    Record r(kind, kMaintenanceSize, database);
    r.u32(kMaintainedTableAt, table);
    // Only an open reads as having an access mode in these cases; the other requests leave this
    // byte at 0.
    r.bytes[kAccessAt] = access;
    return r.message();
  };
  struct Case {
    const char* what;
    ServerConnection& by;
    std::vector<std::uint8_t> message;
    ErrorCode code, code2;
  };
  // Opening to read, backing up and checking are refused with the hint that SELECT is needed,
  // while opening to change gives no second code. An unknown creator is an unknown object here,
  // whereas creating a table for one gives kIllegalCreator.
  const Case refused[] = {
      {"a stranger reorganises", *stranger, reorg("demo", "op1", "meters"), err::kObjectPrivilege,
       err::kDbaOrCreator},
      {"a stranger backs up", *stranger, on_table(op::kBackupTable, kMeters), err::kObjectPrivilege,
       err::kSelectRequired},
      {"a stranger checks", *stranger, on_table(op::kCheckTable, kMeters), err::kObjectPrivilege,
       err::kSelectRequired},
      {"a stranger opens to read", *stranger, on_table(op::kOpenTable, kMeters, kReadOnly), err::kObjectPrivilege,
       err::kSelectRequired},
      {"a stranger opens to change", *stranger, on_table(op::kOpenTable, kMeters, kUpdateAccess),
       err::kObjectPrivilege, 0},
      {"a database name that is a path", *owner, reorg("../demo", "op1", "meters"), err::kUnknownDatabase, 0},
      {"an unknown database", *owner, reorg("nodb", "op1", "meters"), err::kUnknownDatabase, 0},
      {"an unknown creator", *owner, reorg("demo", "nobody", "meters"), err::kUnknownObject, 0},
      {"a backup of no table", *owner, on_table(op::kBackupTable, kNoTable), err::kUnknownObject, 0},
      {"a close of a key", *owner, on_table(op::kCloseTable, wire::make_object_key(wire::OK_KEY, 1)),
       err::kUnknownObject, 0},
  };
  const std::string before = snapshot();
  for (const Case& c : refused) {
    EXPECT_EQ(reply_status(ask(c.by, c.message)), wire::make_status_word(c.code2, c.code)) << c.what;
    EXPECT_EQ(snapshot(), before) << c.what;
  }
  // The snapshot sees the database only. This makes sure that the refused backups did not leave a
  // folder behind either.
  EXPECT_FALSE(std::filesystem::exists(folder.dir() + "/backups/demo"));

  // The order matters for the last two: the table is opened before it is closed.
  for (const auto& done : {reorg("demo", "op1", "meters"), on_table(op::kCheckTable, kMeters),
                           on_table(op::kOpenTable, kMeters, kUpdateAccess), on_table(op::kCloseTable, kMeters)})
    EXPECT_EQ(reply_kind(ask(*owner, done)), kDoneReply);
  {
    // REORG left the planner's statistics of the table's indexes.
    auto statistics = file->prepare("SELECT count(*) FROM sqlite_stat1 WHERE tbl = 'meters'");
    ASSERT_EQ(statistics->step(), store::Step::row);
    // SQLite fills sqlite_stat1 when ANALYZE runs, so rows for meters show that its indexes were
    // examined.
    EXPECT_GT(statistics->number(0), 0);
  }

  // A backup is a new private file of the data folder with the rows.
  ASSERT_EQ(reply_kind(ask(*owner, on_table(op::kBackupTable, kMeters))), kDoneReply);
  // The iterator starts at the first entry of the folder. Exactly one backup has succeeded by now,
  // so that entry is the copy; a second backup before this point would make the choice uncertain.
  const std::filesystem::directory_iterator backups(folder.dir() + "/backups/demo");
  const std::filesystem::path copy = backups->path();
  // Searching backwards from position 0 can match only at the very start, so this tests for a
  // prefix.
  EXPECT_EQ(copy.filename().string().rfind("meters-", 0), 0u) << copy;
  // The permissions must equal read and write for the owner, so a single bit for the group or for
  // others fails the test.
  EXPECT_EQ(std::filesystem::status(copy).permissions() & std::filesystem::perms::all,
            std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);
  std::unique_ptr<store::Connection> backup;
  backup = sqlite::open_database(copy.c_str(), sqlite::OpenMode::read_write, nullptr);
  ASSERT_TRUE(backup);
  {
    auto rows = backup->prepare("SELECT count(*), sum(serial) FROM meters");
    ASSERT_EQ(rows->step(), store::Step::row);
    EXPECT_EQ(rows->number(0), 4);
    // The sum of the serial numbers shows that the right rows were copied, which the count of 4
    // alone would not.
    EXPECT_EQ(rows->number(1), 46);
  }
  backup.reset();
}

// CHECK finds an index that disagrees with its table's rows.
TEST_F(DefinitionTest, CheckTableReportsAnIndexThatDisagreesWithItsRows) {
  std::string error;
  // The index's stored definition is changed behind the backend's back:
  // its entries no longer match the rows.
  ASSERT_TRUE(
      file->execute("CREATE INDEX meters_customer ON meters(customer);"
                    "PRAGMA writable_schema = ON;"
                    "UPDATE sqlite_master SET sql = 'CREATE INDEX meters_customer ON meters(reading)'"
                    " WHERE name = 'meters_customer';"
                    "PRAGMA writable_schema = OFF;",
                    &error))
      << error;
  // SQLite keeps the parsed schema with each connection, and a direct write to sqlite_master does
  // not make it read again. A new connection works from the changed definition.
  file.reset();
  file = store::open_site(folder.dir(), nullptr)->open_database("demo", store::Access::read_write, nullptr);
  ASSERT_TRUE(file);
  // Opened only after the definition was changed, so the server's work on the database for this
  // user starts from the altered index.
  auto owner = open_as("op1", "pw1");
  Record check(op::kCheckTable, kMaintenanceSize, database);
  check.u32(kMaintainedTableAt, kMeters);
  // The index still holds entries made from customer while its definition now says reading, and
  // CHECK answers this with an error reply.
  EXPECT_EQ(reply_error(ask(*owner, check.message())), err::kRecordInconsistent);
  Record fine(op::kCheckTable, kMaintenanceSize, database);
  fine.u32(kMaintainedTableAt, kDefinitionCustomers);
  // Another table of the same database still passes, so the check covers the table asked for and
  // not the whole file.
  EXPECT_EQ(reply_kind(ask(*owner, fine.message())), kDoneReply);
}

// A rule on a domain as a client that skips its own checks sends it: the
// server wants the right to use the domain; once made, the backend itself
// guards that domain's columns of a table made after the rule.
TEST_F(DefinitionTest, ADomainRuleNeedsTheReferenceRightAndGuardsTheDomainsColumns) {
  // An INTEGER domain of op1's, and RESOURCE standing for op2.
  const std::string setup =
      "INSERT INTO catalog_objects(kind, id, owner_id, name, name_key) SELECT " + std::to_string(wire::OK_DOMAIN) +
      ", 1, id, 'amount', 'AMOUNT' FROM catalog_users WHERE name_key = 'OP1';"
      "INSERT INTO catalog_domains(id) VALUES(1);"
      "INSERT INTO catalog_domain_components(domain_id, position, type_word) VALUES(1, 0, " +
      std::to_string(kInteger) + ");UPDATE catalog_users SET resource = 1 WHERE name_key = 'OP2'";
  std::string error;
  // op2 gets RESOURCE so that the refusal below can only come from the missing right to the
  // domain, not from a lack of standing.
  ASSERT_TRUE(file->execute(setup, &error)) << error;
  // The id must be the 1 that the setup gave the domain.
  const wire::ObjectKey amount = wire::make_object_key(wire::OK_DOMAIN, 1);
  const auto rule = [&] {
    DataDefinitionStatement s;
    s.record = Record(op::kCreateRule, wire::packed::kRuleBytes, database)
                   .name(kNameAt, "positive").u16(kRuleForTableAt, 0).u32(kRuleOwnerAt, amount).bytes;
    std::vector<Value> operands;
    // Inside a domain rule this column stands for the value being checked, as there is no table
    // yet. The call is qualified because the fixture has a column() of its own.
    operands.push_back(testing::column(0, kDomainValueColumn, kInteger));
    operands.push_back(integer(0));
    // The tree says that the value is at least 0. The text set next is the same rule in words and
    // travels with it.
    s.rule = op(kAtLeast, std::move(operands));
    s.text = "create rule positive on domain amount check amount >= 0";
    return statement_request(StatementRecord(std::move(s)), kDefinitionReply);
  };
  auto owner = open_as("op1", "pw1");
  auto stranger = open_as("op2", "pw2");
  const std::string before = snapshot();
  EXPECT_EQ(brenvox::wire::status_code(reply_status(ask(*stranger, rule()))), err::kObjectPrivilege);
  EXPECT_EQ(snapshot(), before);
  ASSERT_EQ(reply_kind(ask(*owner, rule())), kDoneReply);
  // Column kind 2 with the domain's key ties column a to the domain, and so to the rule made just
  // before.
  ASSERT_EQ(reply_kind(ask(*owner, packed(create_table("t1"), {column("a", 2, amount)}))), kDoneReply);
  // 0 is the lowest value that the rule lets through. NULL passes as well, because comparing it
  // with 0 gives neither true nor false.
  EXPECT_TRUE(file->execute("INSERT INTO t1(a) VALUES(0), (NULL)", &error)) << error;
  // This goes through the test's own connection and not through the server, so it is the backend
  // that turns -1 away.
  EXPECT_FALSE(file->execute("INSERT INTO t1(a) VALUES(-1)", &error));
  EXPECT_NE(error.find("rule violation"), std::string::npos) << error;
}

}  // namespace
}  // namespace dataserver::testing::definition_test
