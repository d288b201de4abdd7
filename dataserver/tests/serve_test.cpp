// The dataserver program end to end over loopback TCP: its commands, login
// accepted and refused, protocol breakers dropped alone, idle sockets and
// floods of wrong passwords that keep no one out, a database opened
// through the reply that asks for more room, a SELECT answered page by
// page, and the terminate message at shutdown.
#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <memory>

#include "dataserver/catalog/dictionary_schema.h"
#include "dataserver/server/database_open_handlers.h"
#include "dataserver/server/server_context.h"
#include "dataserver/server/tcp_server.h"

#include "dataserver/server/tests/request_messages.h"
#include "dataserver/server/tests/select_fixture.h"
#include "dataserver/server/tests/temp_data_folder.h"
#include "dataserver/store/database_names.h"
#include "dataserver/tests/server_process.h"
#include "dataserver/tests/serving_thread.h"
#include "dataserver/tests/wire_client.h"
#include "engine/base/error_codes.h"
#include "engine/wire/byte_fields.h"
#include "engine/wire/dictionary_open.h"
#include "engine/wire/login_message.h"
#include "engine/wire/message_header.h"
#include "engine/wire/oob_message.h"
#include "engine/wire/opcodes.h"
#include "engine/wire/protocol_errors.h"

namespace dataserver::serve_test {
namespace {

using namespace brenvox::wire;
using testing::ServerProcess;
using testing::WireClient;

// Plays the client's side of the wire protocol against a live dataserver and checks the frames and
// statuses that come back. Tests on the ServeTest fixture talk to a separate server process with a
// folder of its own, while the DataserverServe tests run a ServingThread inside the test so that
// they can lower limits in ServerSettings first. The usual path is handshake, login frame, one
// reply read, then requests whose replies are read in turn. Frame bodies leave out the first 8
// bytes of a message, so reply_of puts that gap back before the login reader applies its offsets.
LoginReply reply_of(const testing::ReceivedFrame& frame) {
  std::array<std::uint8_t, kLoginReplyBytes> buffer{};
  // The count is bounded by both sizes: a body longer than the buffer's remaining room is cut, and
  // a shorter one leaves zeros behind it, so a truncated reply fails a test's checks instead of
  // reading past the end.
  std::copy_n(frame.body.begin(), std::min(frame.body.size(), buffer.size() - 8), buffer.begin() + 8);
  return read_login_reply(buffer);
}

TEST(DataserverProgram, CommandsTakePasswordsFromStandardInput) {
  testing::TempDataFolder scratch;
  // A path apart from the ready-made folder, whose user op1 the other tests log in with; here init
  // has to create that user itself.
  const std::string dir = scratch.root() + "/d2";
  // The rows run in order on one folder and build on each other: "init again" fails because the
  // first row succeeded, and "CLERK" is taken because "clerk" was added two rows after the start,
  // which also shows that case does not tell names apart. Status 1 is a command that was
  // understood but failed, 2 a command line that is not usable, such as port 70000, above the
  // 65535 that TCP allows.
  struct Case {
    const char* name;
    std::string input;
    std::vector<std::string> args;
    int status;
  } cases[] = {
      {"init", "pw1\n", {"init", dir, "--user", "op1"}, 0},
      {"init again", "pw1\n", {"init", dir, "--user", "op1"}, 1},
      {"add a user", "c1\r\n", {"user", "add", dir, "clerk"}, 0},
      {"add a DBA", "d1\n", {"user", "add", dir, "boss", "--dba"}, 0},
      {"a password too long", "123456789\n", {"user", "add", dir, "other"}, 1},
      {"no password", "", {"user", "add", dir, "other"}, 1},
      {"a taken name", "x\n", {"user", "add", dir, "CLERK"}, 1},
      {"no such folder", "x\n", {"user", "add", dir + "/none", "a"}, 1},
      {"init without user", "x\n", {"init", dir}, 2},
      {"serve without address", "", {"serve", dir}, 2},
      {"serve on a bad port", "", {"serve", dir, "--tcp", "127.0.0.1:70000"}, 2},
      {"unknown command", "", {"stop"}, 2},
  };
  // A failed expectation does not end the loop, so the rows after it still run; the name tells
  // which row broke.
  for (const Case& c : cases) EXPECT_EQ(testing::run_program(c.input, c.args), c.status) << c.name;
}

class ServeTest : public ::testing::Test {
 protected:
  // Port 0 stands for a failed start. A fatal failure in SetUp makes gtest skip the test body, so
  // no test goes on to connect to it.
  void SetUp() override { ASSERT_NE(server.port(), 0) << "the server did not start"; }
  testing::TempDataFolder folder;
  // Must stay below folder: members are built in order, so the path exists for the server's
  // constructor, and destroyed in reverse, so the server goes before its folder.
  ServerProcess server{folder.dir()};
};

TEST_F(ServeTest, LoginOverTcp) {
  WireClient c(server.port());
  ASSERT_TRUE(c.connected());
  ASSERT_TRUE(c.handshake());
  ASSERT_TRUE(c.send_frame(FrameKind::in_band, testing::login_message("op1", "pw1")));
  auto reply = c.read_frame();
  ASSERT_TRUE(reply);
  EXPECT_EQ(reply->body.size(), kLoginReplyBytes - 8);
  const LoginReply r = reply_of(*reply);
  EXPECT_EQ(r.kind, static_cast<std::uint8_t>(ReplyKind::done));
  EXPECT_GT(r.word_28, 0u);
  EXPECT_EQ(r.zone.size(), 17u);

  // A close notice is answered with a keep-alive.
  ASSERT_TRUE(c.send_frame(FrameKind::close_notice, {}));
  auto answer = c.read_frame();
  ASSERT_TRUE(answer);
  EXPECT_EQ(answer->kind, FrameKind::keep_alive);
}

// Two rounds: a request with room for 64 bytes is answered with the size needed, and a second one,
// of a different request kind, offers exactly that size and gets the dictionary.
TEST_F(ServeTest, OpenDatabaseOverTcpAsksForRoomThenSendsTheDictionary) {
  constexpr std::uint8_t kDictionaryReply = 6, kNeedsRoom = 23;
  constexpr std::size_t t = kMessageTransportBytes;
  std::string error;
  // The server process is already running here, so it has to find a database that was created
  // after its start.
  ASSERT_EQ(catalog::create_catalogued_database(*store::open_site(folder.dir(), nullptr), "demo", "op1", &error), CreateDatabase::created) << error;
  const auto open = [](std::uint8_t kind, std::uint32_t room) {
    // Offsets are those of the whole message, but a frame carries it without its first t bytes,
    // hence the "- t" on each of them. The open body begins at message offset 48, that is at 48 -
    // t in this vector.
    std::vector<std::uint8_t> m(48 - t + kOpenBodySize, 0);
    m[kRequestKindOffset - t] = kind;
    // The room goes in twice, as the header's capacity here and as a field of the open body below;
    // both carry the same number.
    store_u32(m.data() + kRequestCapacityOffset - t, room, host_order());
    store_text_field(m.data() + 48 - t, kOpenNameSize, "demo");
    store_u32(m.data() + 48 - t + kOpenRoomOffset, room, host_order());
    return m;
  };
  WireClient c(server.port());
  ASSERT_TRUE(c.handshake());
  ASSERT_TRUE(c.send_frame(FrameKind::in_band, testing::login_message("op1", "pw1")));
  ASSERT_TRUE(c.read_frame());

  ASSERT_TRUE(c.send_frame(FrameKind::in_band, open(brenvox::op::kOpenDatabase, 64)));
  auto first = c.read_frame();
  ASSERT_TRUE(first);
  ASSERT_EQ(first->body[kReplyKindOffset - t], kNeedsRoom);
  const std::uint32_t needed = load_u32(first->body.data() + kReplyWordsOffset - t, host_order());
  ASSERT_TRUE(c.send_frame(FrameKind::in_band, open(brenvox::request_kind::kOpenDatabaseAgain, needed)));
  auto again = c.read_frame();
  ASSERT_TRUE(again);
  ASSERT_EQ(again->body[kReplyKindOffset - t], kDictionaryReply);
  // The dictionary reader wants the message from its very start, so t zero bytes take the place of
  // what the frame left out. The size the server asked for does not count them, which the next
  // check relies on.
  std::vector<std::uint8_t> whole(t, 0);
  whole.insert(whole.end(), again->body.begin(), again->body.end());
  EXPECT_EQ(whole.size() - t, needed);
  OpenedDictionary opened;
  EXPECT_EQ(open_dictionary_buffer(whole, host_order(), &opened), brenvox::err::kOk);
}

TEST_F(ServeTest, AWrongPasswordIsRefusedAndTheConnectionEnds) {
  WireClient c(server.port());
  ASSERT_TRUE(c.handshake());
  ASSERT_TRUE(c.send_frame(FrameKind::in_band, testing::login_message("op1", "nope")));
  auto reply = c.read_frame();
  ASSERT_TRUE(reply);
  EXPECT_EQ(status_code(reply_of(*reply).error_24), brenvox::err::kInvalidLogin);
  // The refusal is read before the close is checked: the client must learn why it was turned away,
  // and then lose the connection.
  EXPECT_TRUE(c.closed_by_peer());
}

TEST_F(ServeTest, ProtocolBreakersAreDroppedAloneAndTheServerGoesOn) {
  const std::vector<std::vector<std::uint8_t>> breakers = {
      {0x3F, 0xFF, 0xFF, 0xFF},                 // the invalid header
      {0x3F, 0xFF, 0xFF, 0xFE},                 // a frame far over the limit, never allocated
      {0x80, 0x00, 0x00, 0x05},                 // a keep-alive with a body
      {0x00, 0x00, 0x00, 0x03, 0x01, 0x02, 0x03},  // a login too short to be one
  };
  // Connected and greeted before the breakers, and logged in after them, so its one connection
  // lives through all four drops.
  WireClient bystander(server.port());
  ASSERT_TRUE(bystander.handshake());
  for (const auto& bytes : breakers) {
    WireClient c(server.port());
    ASSERT_TRUE(c.handshake());
    ASSERT_TRUE(c.send_raw(bytes));
    EXPECT_TRUE(c.closed_by_peer());
  }
  ASSERT_TRUE(bystander.send_frame(FrameKind::in_band, testing::login_message("op1", "pw1")));
  auto reply = bystander.read_frame();
  ASSERT_TRUE(reply);
  EXPECT_EQ(reply_of(*reply).kind, static_cast<std::uint8_t>(ReplyKind::done));
}

TEST(DataserverServe, AClientThatDoesNotLogInIsDropped) {
  testing::TempDataFolder folder;
  ServerSettings settings;
  settings.login_wait_ms = 200;
  testing::ServingThread server(folder.dir(), settings);
  ASSERT_NE(server.port(), 0);
  WireClient idle(server.port());
  // The greeting is completed, so what runs out is the wait for the login itself and not the wait
  // for a first byte.
  ASSERT_TRUE(idle.handshake());
  EXPECT_TRUE(idle.closed_by_peer(5000));
}

// Logs in as op1 and answers how long the login took; -1 when it failed.
double login_seconds(WireClient& c, const char* password = "pw1") {
  // The constructor has already connected, so the time covers the greeting, the login and the wait
  // for its answer, but not the connect.
  const auto start = std::chrono::steady_clock::now();
  if (!c.handshake() || !c.send_frame(FrameKind::in_band, testing::login_message("op1", password))) return -1;
  auto reply = c.read_frame();
  if (!reply || reply_of(*reply).kind != static_cast<std::uint8_t>(ReplyKind::done)) return -1;
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// Sockets that never log in, from another address or from the client's
// own, and more of them than there are connections, never keep out a
// client that logs in at once.
TEST(DataserverServe, IdleSocketsCannotKeepALoginOut) {
  for (const char* idle_from : {"127.0.0.2", "127.0.0.1"}) {
    SCOPED_TRACE(idle_from);
    testing::TempDataFolder folder;
    ServerSettings settings;
    settings.log_connections = false;
    // The 40 sockets opened below exceed all three limits: 16 connections in all, 8 idle ones and
    // 4 idle ones from one address.
    settings.max_connections = 16;
    settings.max_idle_connections = 8;
    settings.max_idle_per_address = 4;
    testing::ServingThread server(folder.dir(), settings);
    ASSERT_NE(server.port(), 0);
    std::vector<std::unique_ptr<WireClient>> idle;
    for (int i = 0; i < 40; ++i) {
      idle.push_back(std::make_unique<WireClient>(server.port(), idle_from));
      ASSERT_TRUE(idle.back()->connected());
      // The result is left unchecked, because the server may drop a socket over the limits before
      // its greeting is through.
      idle.back()->handshake();
    }
    WireClient c(server.port());
    const double took = login_seconds(c);
    // Needed beside the limit below it: a failed login gives -1, which would pass as less than a
    // second.
    EXPECT_GE(took, 0) << "the login failed";
    EXPECT_LT(took, 1.0);
  }
}

// Clients that start together from one address, more of them than the idle
// limits allow, each between the greeting and its login, while fresh idle
// sockets keep coming from other addresses: none of them is pushed out.
TEST(DataserverServe, ABurstOfClientsAboutToLogInIsNotPushedOut) {
  testing::TempDataFolder folder;
  ServerSettings settings;
  settings.log_connections = false;
  // Wide enough for the 6 clients and 20 idle sockets together, so that the idle limits are what
  // comes under pressure, not the total.
  settings.max_connections = 64;
  settings.max_idle_connections = 8;
  settings.max_idle_per_address = 4;
  testing::ServingThread server(folder.dir(), settings);
  ASSERT_NE(server.port(), 0);
  std::vector<std::unique_ptr<WireClient>> starting, idle;
  // Six from one address, against 4 allowed idle there. Each has finished its greeting, which the
  // sockets opened next never begin.
  for (int i = 0; i < 6; ++i) {
    starting.push_back(std::make_unique<WireClient>(server.port()));
    ASSERT_TRUE(starting.back()->handshake());
  }
  for (int i = 0; i < 20; ++i) idle.push_back(std::make_unique<WireClient>(server.port(), "127.0.0.2"));
  // Logins go one at a time, so the last client stays greeted but not logged in while the others
  // are served.
  for (auto& c : starting) {
    ASSERT_TRUE(c->send_frame(FrameKind::in_band, testing::login_message("op1", "pw1")));
    auto reply = c->read_frame();
    ASSERT_TRUE(reply) << "pushed out before its login";
    EXPECT_EQ(reply_of(*reply).kind, static_cast<std::uint8_t>(ReplyKind::done));
  }
}

// Password checks run beside the serving loop: a flood of wrong passwords
// from one address neither stalls a logged-in client's requests nor keeps
// another address's login waiting behind it, and past its share of the
// checks the flood is refused at once.
TEST(DataserverServe, AFloodOfWrongPasswordsHoldsNoOneElse) {
  testing::TempDataFolder folder;
  ServerSettings settings;
  settings.log_connections = false;
  // With a single check thread the flood's checks can take up all the checking there is, so
  // another address gets through in time only if it need not wait for the whole queue.
  settings.login_check_threads = 1;
  settings.login_checks_per_address = 4;
  testing::ServingThread server(folder.dir(), settings);
  ASSERT_NE(server.port(), 0);
  WireClient bystander(server.port());
  ASSERT_GE(login_seconds(bystander), 0);

  std::vector<std::unique_ptr<WireClient>> flood;
  // No reply is read in this loop, so the logins pile up: 60 from one address against a share of
  // 4.
  for (int i = 0; i < 60; ++i) {
    flood.push_back(std::make_unique<WireClient>(server.port(), "127.0.0.2"));
    ASSERT_TRUE(flood.back()->handshake());
    ASSERT_TRUE(flood.back()->send_frame(FrameKind::in_band, testing::login_message("op1", "nope")));
  }

  auto start = std::chrono::steady_clock::now();
  // Which answer comes back does not matter here, only that the loop answers within 100 ms while
  // passwords are being checked.
  ASSERT_TRUE(bystander.send_frame(FrameKind::in_band, testing::close_request(999)));
  ASSERT_TRUE(bystander.read_frame());
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(100));
  WireClient other(server.port(), "127.0.0.3");
  const double took = login_seconds(other);
  EXPECT_GE(took, 0) << "the login failed";
  EXPECT_LT(took, 1.0);

  int refused_at_once = 0;
  for (auto& f : flood) {
    auto reply = f->read_frame();
    ASSERT_TRUE(reply) << "flood login " << (&f - flood.data());
    const brenvox::ErrorCode code = status_code(reply_of(*reply).error_24);
    // Either refusal is right for a flood login: its password was checked and found wrong, or it
    // was turned away without a check.
    EXPECT_TRUE(code == brenvox::err::kInvalidLogin || code == brenvox::err::kNoConnectionsAvailable) << code;
    refused_at_once += code == brenvox::err::kNoConnectionsAvailable;
  }
  // The exact count depends on how fast checks finish while the flood arrives, so the test asks
  // for at least one.
  EXPECT_GT(refused_at_once, 0);
}

TEST_F(ServeTest, ShutdownSendsEveryClientATerminate) {
  WireClient a(server.port()), b(server.port());
  ASSERT_TRUE(a.handshake());
  ASSERT_TRUE(b.handshake());
  ASSERT_TRUE(a.send_frame(FrameKind::in_band, testing::login_message("op1", "pw1")));
  // Takes the login reply off the connection, so that the next frame a reads below is the
  // terminate. The other client, b, has only greeted and must get one too.
  ASSERT_TRUE(a.read_frame());
  EXPECT_EQ(server.stop(), 0);
  for (WireClient* c : {&a, &b}) {
    auto f = c->read_frame();
    ASSERT_TRUE(f);
    EXPECT_EQ(f->kind, FrameKind::out_of_band);
    ASSERT_GE(f->body.size(), 8u);
    // These two words are read as big-endian whatever the host, unlike the replies above, which
    // are read in host_order().
    EXPECT_EQ(load_u32(f->body.data(), ByteOrder::big), static_cast<std::uint32_t>(OobKind::terminate));
    EXPECT_EQ(load_u32(f->body.data() + 4, ByteOrder::big),
              make_status_word(brenvox::err::kCategoryTcp, brenvox::err::kServerShutdown));
    EXPECT_TRUE(c->closed_by_peer());
  }
}

}  // namespace
}  // namespace dataserver::serve_test

namespace dataserver::serve_test {
namespace {

using namespace brenvox::wire;
using testing::WireClient;

// The fixture loaded by the program's own command, then a SELECT whose rows
// come over TCP in two pages, read with the client's reply reader.
TEST_F(ServeTest, SelectOverTcpAnswersRowsPageByPage) {
  const std::string fixture = folder.root() + "/fixture.txt";
  FILE* f = std::fopen(fixture.c_str(), "w");
  ASSERT_TRUE(f);
  std::fputs(testing::kSelectFixture, f);
  std::fclose(f);
  // Loaded by a second process into the folder that the running server already serves.
  ASSERT_EQ(testing::run_program("", {"fixture", folder.dir(), "demo", fixture, "--create", "op1"}), 0);

  WireClient c(server.port());
  ASSERT_TRUE(c.handshake());
  ASSERT_TRUE(c.send_frame(FrameKind::in_band, testing::login_message("op1", "pw1")));
  ASSERT_TRUE(c.read_frame());
  const auto ask = [&](const std::vector<std::uint8_t>& request) {
    // A lambda that returns a value cannot use ASSERT, so a failure is recorded and an empty body
    // handed back.
    EXPECT_TRUE(c.send_frame(FrameKind::in_band, request));
    auto reply = c.read_frame();
    return reply ? reply->body : std::vector<std::uint8_t>();
  };
  const auto opened = ask(testing::open_request(brenvox::op::kOpenDatabase, "demo", testing::kFirstOpenRoom));
  ASSERT_EQ(testing::reply_kind(opened), 6);
  const std::uint32_t database = testing::reply_word24(opened);

  std::vector<testing::Item> items;
  items.push_back({0, testing::kName, testing::column(0, testing::kName, testing::char_type(12))});
  brenvox::OrderEntry by_id;
  by_id.column = testing::kId;
  // The sort by id fixes the row order; without it the rows on each page could not be named in
  // advance.
  auto plan = testing::sort(testing::project(testing::scan(0), std::move(items)), {by_id});
  // The room given decides where the page breaks. The first reply gets 32 + 3 * 14 + 88 = 162
  // bytes, enough for three rows beside the column description; a fourth would need 176.
  constexpr std::uint32_t kRowLength = 14, kHeader = 32, kDescription = 48 + 40;
  std::vector<brenvox::ColumnDescriptor> columns;
  const auto first = testing::read_rows(
      ask(testing::select_request(testing::holder(std::move(plan), {1}, database), kHeader + 3 * kRowLength + kDescription)),
      &columns);
  ASSERT_EQ(first.error, 0);
  EXPECT_EQ(first.rows, (std::vector<std::string>{"'Rossi       '", "'Bianchi     '", "'Verdi       '"}));
  ASSERT_FALSE(first.last);
  // Asks on with the statement number from the first reply. The room is 32 + 3 * 14 = 74 bytes,
  // with none for a description, and the columns vector of the first page is passed again.
  const auto second = testing::read_rows(ask(testing::page_fetch_request(first.statement, kHeader + 3 * kRowLength)), &columns);
  // One row whose name is null, not an empty page: it is the fourth and last of the table.
  EXPECT_EQ(second.rows, (std::vector<std::string>{"NULL"}));
  EXPECT_TRUE(second.last);
}

}  // namespace
}  // namespace dataserver::serve_test
