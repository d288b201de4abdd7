// Long-value requests on a logged-in connection: a value uploaded in
// segments reads back byte for byte in segments, every descriptor a client
// sends is checked (open database, the connection's own entry, the range,
// the operation), an upload takes disk space only as its bytes arrive and
// within the server's caps, and closing a database frees its values for
// good.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <array>
#include <cstring>
#include <filesystem>
#include <functional>
#include <variant>

#include "dataserver/server/fixture_admin.h"
#include "dataserver/server/long_value_store.h"
#include "dataserver/server/server_connection.h"
#include "dataserver/server/server_context.h"
#include "dataserver/server/tests/request_messages.h"
#include "dataserver/server/tests/temp_data_folder.h"
#include "engine/base/error_codes.h"
#include "engine/wire/long_value_request.h"
#include "engine/wire/opcodes.h"
#include "engine/wire/reply_message.h"

namespace dataserver::testing::long_value_test {
namespace {

using namespace brenvox;
using namespace brenvox::wire;

constexpr std::size_t long_t = kMessageTransportBytes;

const char* const kFixture =
    "table notes\n"
    "column id integer not null\n"
    "column body longchar\n"
    "key id\n"
    "row 1|Città\n";

class LongValueRecordingLink : public PeerLink {
 public:
  void send(Stream, std::vector<std::uint8_t> message) override { last = std::move(message); }
  std::vector<std::uint8_t> last;
};

// A long-value request as the client frames it.
std::vector<std::uint8_t> long_request(std::uint8_t operation, const std::uint8_t* descriptor, std::uint32_t offset,
                                       std::uint32_t length, std::span<const std::uint8_t> bytes = {}) {
  std::vector<std::uint8_t> m(kLongRequestBytes - long_t, 0);
  m[kRequestKindOffset - long_t] = request_kind::kLoginTextOrLongValue;
  m[kRequestFormOffset - long_t] = kLongValueRequestForm;
  m[kLongOperationOffset - long_t] = operation;
  const std::uint32_t capacity = operation == long_op::kRead ? length + kLongReadReplyExtra : kLongUploadReplyBytes;
  store_u32(m.data() + (kRequestCapacityOffset - long_t), capacity - static_cast<std::uint32_t>(long_t), host_order());
  store_u32(m.data() + (kLongSegmentOffsetOffset - long_t), offset, host_order());
  store_u32(m.data() + (kLongSegmentLengthOffset - long_t), length, host_order());
  std::copy_n(descriptor, kLongDescriptorBytes, m.begin() + (kLongDescriptorOffset - long_t));
  m.resize(m.size() + bytes.size());
  if (!bytes.empty()) std::memcpy(m.data() + (kLongSegmentDataOffset - long_t), bytes.data(), bytes.size());
  return m;
}

class LongValueTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string error;
    ASSERT_TRUE(load_fixture_into(folder.dir(), "demo", kFixture, "op1", &error)) << error;
    restart(ServerSettings{});
  }
  void restart(const ServerSettings& settings) {
    std::string error;
    server.reset();
    server = ServerContext::open(folder.dir(), settings, &error);
    ASSERT_TRUE(server) << error;
  }
  std::unique_ptr<ServerConnection> open_on(LongValueRecordingLink& via) {
    auto c = std::make_unique<ServerConnection>(*server, via, err::kCategoryTcp);
    EXPECT_TRUE(c->receive(Stream::in_band, login_message("op1", "pw1")));
    EXPECT_TRUE(c->receive(Stream::in_band, open_request(op::kOpenDatabase, "demo", kFirstOpenRoom)));
    EXPECT_EQ(reply_kind(via.last), 6);
    database = reply_word24(via.last);
    return c;
  }
  // A fresh descriptor of a local value of that length, addressed to the
  // database.
  std::array<std::uint8_t, kLongDescriptorBytes> local_value(std::uint32_t length) const {
    std::array<std::uint8_t, kLongDescriptorBytes> d{};
    set_long_field16(d.data(), 0, kLongDescriptorBytes - 2);
    set_long_field16(d.data(), kLongFlagsAt, kLongFlagLocal);
    set_long_field32(d.data(), kLongLengthAt, length);
    set_long_field32(d.data(), kLongServerDatabaseAt, database);
    return d;
  }
  // Sends the request and answers the reply.
  std::vector<std::uint8_t> ask(ServerConnection& c, LongValueRecordingLink& via, const std::vector<std::uint8_t>& m) {
    EXPECT_TRUE(c.receive(Stream::in_band, m));
    return via.last;
  }
  // Uploads bytes in segments of at most the largest; the server's
  // descriptor of the whole value.
  std::array<std::uint8_t, kLongDescriptorBytes> upload(ServerConnection& c, LongValueRecordingLink& via,
                                                        const std::vector<std::uint8_t>& bytes) {
    auto d = local_value(static_cast<std::uint32_t>(bytes.size()));
    for (std::uint32_t at = 0; at < bytes.size(); at += kLongSegmentMax) {
      const std::uint32_t n = std::min<std::uint32_t>(kLongSegmentMax, static_cast<std::uint32_t>(bytes.size()) - at);
      const auto reply = ask(c, via, long_request(at == 0 ? long_op::kUploadFirst : long_op::kUploadNext, d.data(), at,
                                                  n, std::span(bytes).subspan(at, n)));
      EXPECT_EQ(reply_kind(reply), kLongReplyKind) << reply_error(reply);
      if (reply_kind(reply) != kLongReplyKind) return d;
      EXPECT_EQ(reply[kLongReplyIsReadOffset - long_t], 0);
      std::copy_n(reply.begin() + (kLongReplyDescriptorOffset - long_t), kLongDescriptorBytes, d.begin());
    }
    return d;
  }
  // Reads length bytes from offset; the bytes, or the reply's error.
  std::variant<std::vector<std::uint8_t>, ErrorCode> read(ServerConnection& c, LongValueRecordingLink& via,
                                                          const std::uint8_t* d, std::uint32_t offset,
                                                          std::uint32_t length) {
    const auto reply = ask(c, via, long_request(long_op::kRead, d, offset, length));
    if (reply_kind(reply) != kLongReplyKind) return reply_error(reply);
    const std::uint32_t count = load_u32(reply.data() + (kLongReplyCountOffset - long_t), host_order());
    EXPECT_EQ(reply.size(), kLongReplyDataOffset - long_t + count);
    return std::vector<std::uint8_t>(reply.begin() + (kLongReplyDataOffset - long_t), reply.end());
  }

  TempDataFolder folder;
  std::unique_ptr<ServerContext> server;
  std::uint32_t database = 0;
};

std::vector<std::uint8_t> pattern(std::size_t n) {
  std::vector<std::uint8_t> bytes(n);
  for (std::size_t i = 0; i < n; ++i) bytes[i] = static_cast<std::uint8_t>(i * 7 + i / 251);
  return bytes;
}

TEST_F(LongValueTest, AValueUploadedInSegmentsReadsBackInSegments) {
  LongValueRecordingLink link;
  auto c = open_on(link);
  const std::vector<std::uint8_t> bytes = pattern(100000);
  const auto d = upload(*c, link, bytes);
  EXPECT_EQ(long_field16(d.data(), kLongFlagsAt), kLongFlagRemote);
  EXPECT_EQ(long_field32(d.data(), kLongLengthAt), 100000u);
  EXPECT_EQ(long_field16(d.data(), kLongInStoreAt), kLongInStore);

  std::vector<std::uint8_t> back;
  for (std::uint32_t at = 0; at < bytes.size(); at += kLongSegmentMax) {
    auto part = read(*c, link, d.data(), at, kLongSegmentMax);
    ASSERT_TRUE(std::holds_alternative<std::vector<std::uint8_t>>(part));
    const auto& got = std::get<std::vector<std::uint8_t>>(part);
    back.insert(back.end(), got.begin(), got.end());
  }
  EXPECT_EQ(back, bytes);  // the last segment stops at the value's end
  // A segment from the middle, and one that starts at the very end.
  auto middle = std::get<std::vector<std::uint8_t>>(read(*c, link, d.data(), 50000, 10));
  EXPECT_EQ(middle, std::vector<std::uint8_t>(bytes.begin() + 50000, bytes.begin() + 50010));
  EXPECT_TRUE(std::get<std::vector<std::uint8_t>>(read(*c, link, d.data(), 100000, 10)).empty());
}

// The disk space of this process's temporary files, which are removed
// while open: where the backend keeps a connection's long values.
std::uint64_t temporary_disk_bytes() {
  std::uint64_t total = 0;
  for (const auto& fd : std::filesystem::directory_iterator("/proc/self/fd")) {
    std::error_code ec;
    const std::string target = std::filesystem::read_symlink(fd.path(), ec).string();
    struct stat st {};
    if (!ec && target.ends_with(" (deleted)") && ::stat(fd.path().c_str(), &st) == 0)
      total += static_cast<std::uint64_t>(st.st_blocks) * 512;
  }
  return total;
}

TEST_F(LongValueTest, AnAnnouncedValueTakesSpaceOnlyAsItsBytesArrive) {
  ServerSettings settings;
  settings.max_long_value_bytes = 1000000000;
  restart(settings);
  LongValueRecordingLink link;
  auto c = open_on(link);
  const std::uint64_t before = temporary_disk_bytes();
  auto d = local_value(999000000);
  const std::vector<std::uint8_t> ten = pattern(10);
  auto reply = ask(*c, link, long_request(long_op::kUploadFirst, d.data(), 0, 10, ten));
  ASSERT_EQ(reply_kind(reply), kLongReplyKind) << reply_error(reply);
  EXPECT_LT(temporary_disk_bytes() - before, 1u << 20);
  std::copy_n(reply.begin() + (kLongReplyDescriptorOffset - long_t), kLongDescriptorBytes, d.begin());
  // Segments follow one another: one that leaves a gap is refused.
  EXPECT_EQ(reply_error(ask(*c, link, long_request(long_op::kUploadNext, d.data(), 500000000, 10, ten))),
            err::kRecordInconsistent);
  reply = ask(*c, link, long_request(long_op::kUploadNext, d.data(), 10, 10, ten));
  ASSERT_EQ(reply_kind(reply), kLongReplyKind) << reply_error(reply);
  auto front = std::get<std::vector<std::uint8_t>>(read(*c, link, d.data(), 0, 100));
  std::vector<std::uint8_t> twice = ten;
  twice.insert(twice.end(), ten.begin(), ten.end());
  EXPECT_EQ(front, twice);  // what has arrived, and nothing made up after it
}

TEST_F(LongValueTest, UploadsPastTheServersCapsAreRefusedAsLackOfSpace) {
  ServerSettings settings;
  settings.max_long_value_bytes = 100000;
  settings.max_long_value_store_bytes = 150000;
  restart(settings);
  LongValueRecordingLink link;
  auto c = open_on(link);
  const std::vector<std::uint8_t> ten(10, 7);
  EXPECT_EQ(reply_error(ask(*c, link, long_request(long_op::kUploadFirst, local_value(100001).data(), 0, 10, ten))),
            err::kInsufficientSpaceDiskStorageMedium);
  const auto first = upload(*c, link, pattern(100000));
  EXPECT_EQ(long_field16(first.data(), kLongInStoreAt), kLongInStore);
  // The second value passes the connection's room in its second segment.
  auto d = local_value(100000);
  const std::vector<std::uint8_t> segment = pattern(kLongSegmentMax);
  auto reply = ask(*c, link, long_request(long_op::kUploadFirst, d.data(), 0, kLongSegmentMax, segment));
  ASSERT_EQ(reply_kind(reply), kLongReplyKind) << reply_error(reply);
  std::copy_n(reply.begin() + (kLongReplyDescriptorOffset - long_t), kLongDescriptorBytes, d.begin());
  EXPECT_EQ(reply_error(ask(*c, link, long_request(long_op::kUploadNext, d.data(), kLongSegmentMax, kLongSegmentMax,
                                                   segment))),
            err::kInsufficientSpaceDiskStorageMedium);
  // Closing the database gives the room back.
  EXPECT_EQ(reply_kind(ask(*c, link, close_request(database))), reply::kDone);
  EXPECT_TRUE(c->receive(Stream::in_band, open_request(op::kOpenDatabase, "demo", kFirstOpenRoom)));
  database = reply_word24(link.last);
  const auto again = upload(*c, link, pattern(100000));
  const std::vector<std::uint8_t> bytes = pattern(100000);
  auto tail = read(*c, link, again.data(), 99000, 1000);
  ASSERT_TRUE(std::holds_alternative<std::vector<std::uint8_t>>(tail));
  EXPECT_EQ(std::get<std::vector<std::uint8_t>>(tail), std::vector<std::uint8_t>(bytes.begin() + 99000, bytes.end()));
}

TEST_F(LongValueTest, DescriptorsFromTheClientAreCheckedNotTrusted) {
  LongValueRecordingLink link, other_link;
  auto c = open_on(link);
  auto other = open_on(other_link);
  const auto d = upload(*c, link, pattern(1000));

  struct Case {
    const char* what;
    std::function<void(std::uint8_t*)> change;
    std::uint32_t offset, length;
    ErrorCode expected;
  };
  const Case cases[] = {
      {"an offset past the end", [](std::uint8_t*) {}, 1001, 1, err::kRecordInconsistent},
      {"a segment beyond the largest", [](std::uint8_t*) {}, 0, kLongSegmentMax + 1, err::kRecordInconsistent},
      {"a database not open", [](std::uint8_t* x) { set_long_field32(x, kLongServerDatabaseAt, 999); }, 0, 10,
       err::kUnknownDatabase},
      {"an entry never made", [](std::uint8_t* x) { set_long_field32(x, kLongStoreEntryAt, 777); }, 0, 10,
       err::kRecordInconsistent},
      {"a value not kept", [](std::uint8_t* x) { set_long_field16(x, kLongInStoreAt, 0); }, 0, 10,
       err::kRecordInconsistent},
  };
  for (const Case& k : cases) {
    auto forged = d;
    k.change(forged.data());
    auto got = read(*c, link, forged.data(), k.offset, k.length);
    ASSERT_TRUE(std::holds_alternative<ErrorCode>(got)) << k.what;
    EXPECT_EQ(std::get<ErrorCode>(got), k.expected) << k.what;
  }
  // Another connection cannot reach this connection's values.
  auto stolen = read(*other, other_link, d.data(), 0, 10);
  ASSERT_TRUE(std::holds_alternative<ErrorCode>(stolen));
  EXPECT_EQ(std::get<ErrorCode>(stolen), err::kRecordInconsistent);

  // Upload segments: a further one outside its value, a first one not at
  // the start, an unknown operation, a segment shorter than it says.
  const std::vector<std::uint8_t> ten(10, 1);
  EXPECT_EQ(reply_error(ask(*c, link, long_request(long_op::kUploadNext, d.data(), 995, 10, ten))),
            err::kRecordInconsistent);
  EXPECT_EQ(reply_error(ask(*c, link, long_request(long_op::kUploadFirst, local_value(20).data(), 10, 10, ten))),
            err::kRecordInconsistent);
  EXPECT_EQ(reply_error(ask(*c, link, long_request(9, d.data(), 0, 10, ten))), err::kRecordInconsistent);
  EXPECT_EQ(reply_error(ask(*c, link, long_request(long_op::kUploadFirst, local_value(20).data(), 0, 20, ten))),
            err::kRecordInconsistent);
  // The refused segments left the value as it was.
  EXPECT_EQ(std::get<std::vector<std::uint8_t>>(read(*c, link, d.data(), 0, 1000)), pattern(1000));
}

// Closing the database frees its values; after it is opened again, an old
// descriptor is refused and never reads a value uploaded since, which gets
// an entry number of its own.
TEST_F(LongValueTest, ClosingTheDatabaseFreesItsValuesForGood) {
  LongValueRecordingLink link;
  auto c = open_on(link);
  const auto first = upload(*c, link, pattern(1000));
  const auto second = upload(*c, link, pattern(50000));
  EXPECT_EQ(reply_kind(ask(*c, link, close_request(database))), reply::kDone);
  auto closed = read(*c, link, first.data(), 0, 10);
  ASSERT_TRUE(std::holds_alternative<ErrorCode>(closed));
  EXPECT_EQ(std::get<ErrorCode>(closed), err::kUnknownDatabase);

  EXPECT_TRUE(c->receive(Stream::in_band, open_request(op::kOpenDatabase, "demo", kFirstOpenRoom)));
  ASSERT_EQ(reply_kind(link.last), reply::kDatabaseNumber);
  const std::vector<std::uint8_t> later(2000, 0x5A);
  const auto fresh = upload(*c, link, later);
  for (const auto* old : {&first, &second}) {
    EXPECT_NE(long_field32(old->data(), kLongStoreEntryAt), long_field32(fresh.data(), kLongStoreEntryAt));
    auto got = read(*c, link, old->data(), 0, 10);
    ASSERT_TRUE(std::holds_alternative<ErrorCode>(got));
    EXPECT_EQ(std::get<ErrorCode>(got), err::kRecordInconsistent);
  }
  EXPECT_EQ(std::get<std::vector<std::uint8_t>>(read(*c, link, fresh.data(), 0, 2000)), later);
}

// A value kept whole, as a result row's long value is, reads back in any
// range: ranges that start, end or cross inside the store's own pieces,
// the last bytes, and the very end.
TEST(LongValueStoreTest, AValueKeptWholeReadsBackInAnyRange) {
  LongValueStore store(LongValueCaps{100000000, 100000000});
  const std::vector<std::uint8_t> bytes = pattern(1000003);
  const std::uint32_t entry = store.keep(7, bytes);
  ASSERT_NE(entry, 0u);
  EXPECT_EQ(store.received(entry, 7), 1000003u);
  EXPECT_EQ(store.bytes_held(), 1000003u);
  struct Range {
    std::uint32_t offset, length;
  };
  for (const Range r : {Range{0, 40000}, Range{65530, 20}, Range{65536, 1}, Range{131071, 70000},
                        Range{999990, 40000}, Range{1000003, 10}}) {
    const auto got = store.read(entry, 7, r.offset, r.length);
    ASSERT_TRUE(got) << r.offset;
    const std::size_t end = std::min<std::size_t>(bytes.size(), std::size_t{r.offset} + r.length);
    EXPECT_TRUE(std::equal(got->begin(), got->end(), bytes.begin() + r.offset, bytes.begin() + end) &&
                got->size() == end - r.offset)
        << r.offset;
  }
  std::vector<std::uint8_t> back;
  for (std::uint32_t at = 0; at < bytes.size(); at += kLongSegmentMax) {
    const auto got = store.read(entry, 7, at, kLongSegmentMax);
    ASSERT_TRUE(got);
    back.insert(back.end(), got->begin(), got->end());
  }
  EXPECT_EQ(back, bytes);
  EXPECT_FALSE(store.read(entry, 7, 1000004, 1));
  EXPECT_FALSE(store.read(entry, 8, 0, 1));
}

}  // namespace
}  // namespace dataserver::testing::long_value_test
