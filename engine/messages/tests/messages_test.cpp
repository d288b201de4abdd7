// Message installation at attach, error records and message texts.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <string>

#include "engine/base/error_codes.h"
#include "engine/envstore/tests/store_fixture.h"
#include "engine/messages/attach.h"
#include "engine/messages/error_record.h"
#include "engine/messages/message_table.h"
#include "engine/messages/message_text.h"

namespace brenvox {
namespace {

// The attach state is process-wide and would leak from one test into the next, so it is reset on
// both sides of each test. The reset in TearDown comes first, so the stores are closed before the
// base fixture takes its own state down.
class Messages : public testing::StoreFixture {
 protected:
  void SetUp() override {
    StoreFixture::SetUp();
    attach_state_reset();
  }
  void TearDown() override {
    attach_state_reset();
    StoreFixture::TearDown();
  }
  static ErrorWord attach() { return library_entry(nullptr, kAttachProcess); }
  static void detach() { library_entry(nullptr, kDetachProcess); }
  // size may be smaller than the buffer to test cutting, but must not exceed its 256 bytes.
  static std::string message(int code, int code2 = 0, std::size_t size = 256) {
    char buf[256];
    error_message_text(code, code2, buf, size);
    return buf;
  }
};

TEST_F(Messages, TableHoldsEveryCodeOnceInWritingOrder) {
  auto table = message_table();
  ASSERT_EQ(table.size(), 542u);  // the published 541 and err::kInvalidHexText
  EXPECT_EQ(table.front().code, err::kInternalError);
  EXPECT_STREQ(table.front().text, "Internal error: Report this to the system administrator");
  // Index 3 is the first text of the second run, as kMessageFirstRun is 3.
  EXPECT_EQ(table[3].code, err::kInvalidSession);
  EXPECT_EQ(table.back().code, 12233);
  // The code is the key under which a text is stored, so a code listed twice would have one text
  // overwrite the other.
  for (std::size_t i = 0; i < table.size(); ++i)
    for (std::size_t j = i + 1; j < table.size(); ++j) ASSERT_NE(table[i].code, table[j].code) << i;
}

TEST_F(Messages, FirstAttachCreatesStoreWithEveryText) {
  ASSERT_EQ(attach(), 0);
  EXPECT_TRUE(attach_state().attached);
  EXPECT_TRUE(exists(system_store()));
  EXPECT_TRUE(std::filesystem::is_directory(sys_ + "/QUORVANT-SETUP/SCRIPTS"));
  EXPECT_EQ(env_get_number(kMessageVersionItem, 0), 3523);
  // Reading back each text also shows that neither run of register_messages stopped early.
  for (const MessageText& m : message_table()) ASSERT_EQ(text_of(m.code), m.text) << m.code;
  EXPECT_EQ(text_of(err::kCannotExecuteFile), "Cannot open file \"%s\" for execution");
  // The two spaces before "of" belong to the shipped text and must stay.
  EXPECT_EQ(text_of(err::kUndefinedOutputType), "Undefined type in specification  of output conversion");
  EXPECT_EQ(text_of(err::kNoItem), "No item available from output stream");
}

TEST_F(Messages, LaterAttachesKeepTheStoreAsItIs) {
  ASSERT_EQ(attach(), 0);
  EXPECT_EQ(attach(), 0);  // already attached
  detach();
  EXPECT_STREQ(env_name(), "");
  // The file is compared byte for byte: an attach that finds the current version must not change
  // it.
  const std::string installed = read_file(system_store());
  ASSERT_EQ(attach(), 0);
  detach();
  EXPECT_EQ(read_file(system_store()), installed);

  ASSERT_EQ(attach(), 0);
  // A text changed by hand survives the next attach, because only the version item decides whether
  // the table is written.
  ASSERT_EQ(env_put_text(err::kNoItem, "Nothing to read"), 0);
  detach();
  ASSERT_EQ(attach(), 0);
  EXPECT_EQ(text_of(err::kNoItem), "Nothing to read");
}

TEST_F(Messages, OlderTableIsWrittenAgain) {
  ASSERT_EQ(attach(), 0);
  ASSERT_EQ(env_put_text(err::kNoItem, "Nothing to read"), 0);
  // 3522 is one below the table's 3523, the smallest step that makes the attach install again and
  // overwrite the changed text.
  ASSERT_EQ(env_put_number(kMessageVersionItem, 3522), 0);
  detach();
  ASSERT_EQ(attach(), 0);
  EXPECT_EQ(text_of(err::kNoItem), "No item available from output stream");
  EXPECT_EQ(env_get_number(kMessageVersionItem, 0), 3523);
}

TEST_F(Messages, DamagedStoreRefusesTheAttach) {
  ASSERT_EQ(attach(), 0);
  detach();
  std::string bytes = read_file(system_store());
  bytes[14] = 0;
  write_file(system_store(), bytes);
  // The open fails with a negative code, so environment_attach returns before any installation and
  // library_entry leaves the state unattached.
  EXPECT_EQ(attach(), make_error_word(err::kStoreUnrecognizable, 0));
  EXPECT_FALSE(attach_state().attached);
  EXPECT_STREQ(env_name(), "");
}

TEST_F(Messages, MessageTexts) {
  ASSERT_EQ(attach(), 0);
  struct Case {
    int code, code2;
    const char* text;
  };
  // The rows cover a plain code, the fallback text, a cause in brackets, a cause that replaces the
  // message, and a second code that is not a message.
  const Case cases[] = {
      {-12894, 0, "No item available from output stream"},
      {-4321, 0, "Description of error code is not available"},
      {0, 0, "OK"},
      {-12859, 0, "Environment already initialised"},
      {-10112, -12593, "Out of memory (failed to allocate memory in optimizer)"},
      {-10112, -11000, "Out of memory (ISAM error)"},  // second letter upper case: kept
      {-10112, -4321, "Out of memory"},                // second code without text
      {-911, -12687, "Transaction terminated due to abort timeout"},
      {-551, -12079, "Select privilege required on %s"},
      {-551, 0, "Object level privilege violation on %s"},
      {-12579, 3, "Communication error: wierd reply recieved from dataserver"},  // 3: a reply kind
  };
  for (const Case& c : cases) EXPECT_EQ(message(c.code, c.code2), c.text) << c.code << " " << c.code2;
  // "Out of memory" has 13 characters. Size 19 leaves room for " (" and three letters of the
  // cause; size 18 drops the cause altogether, and sizes below 3 give an empty text.
  EXPECT_EQ(message(err::kOutOfMemory, err::kOptimizerOutOfMemory, 19), "Out of memory (fai");
  EXPECT_EQ(message(err::kOutOfMemory, err::kOptimizerOutOfMemory, 18), "Out of memory");  // not 5 bytes left
  EXPECT_EQ(message(err::kOutOfMemory, err::kOptimizerOutOfMemory, 2), "");

  char buf[64];
  EXPECT_EQ(api_message_text(err::kIllegalCreator, 0, buf, sizeof buf), 52u);
  EXPECT_STREQ(buf, "Illegal creator name '?" "?' specified in place of '?" "?'");
  // A size of 19 keeps 18 characters, which end at the opening quote, just before the masked
  // place.
  api_message_text(-12352, 0, buf, 19);
  EXPECT_STREQ(buf, "Illegal database '");
}

TEST_F(Messages, WithoutStoreEveryCodeHasTheFallbackText) {
  // Nothing is attached in this test, so the texts have to come without an open store.
  EXPECT_EQ(message(err::kNoItem), "Description of error code is not available");
  EXPECT_EQ(message(err::kStoreNotOpen), "The environment has not been initialised yet");
}

TEST_F(Messages, RecordedErrors) {
  ErrorRecord rec;
  // 100 characters are too many for the record; the last 60 are exactly the z's, so a wrong cut
  // would show an "a" or lose a "z".
  const std::string long_text = std::string(40, 'a') + std::string(60, 'z');
  record_error(rec, -10005, 0, 12, kOriginServer, "THEN", long_text.c_str(), "payroll.dal");
  EXPECT_EQ(rec.code, err::kTokenExpected);
  EXPECT_EQ(rec.line, 12);
  EXPECT_STREQ(rec.location, "\"payroll.dal\"@server");
  EXPECT_STREQ(rec.text1, "THEN");
  EXPECT_EQ(std::string(rec.text2), "..." + std::string(60, 'z'));
  // 63 characters are the longest text that is kept whole. The null second text is stored as an
  // empty one, and the empty program name leaves the location without quotes and "@".
  record_error(rec, -7, 0, 0, kOriginClient, std::string(63, 'b').c_str(), nullptr, "");
  EXPECT_EQ(std::string(rec.text1), std::string(63, 'b'));
  EXPECT_STREQ(rec.text2, "");
  EXPECT_STREQ(rec.location, "client");
  // The 70-character name is cut to 53, which together with the quotes, "@" and "network" makes
  // the 63 characters that location can hold.
  record_error(rec, -12593, 0, 0, kOriginNetwork, nullptr, nullptr, std::string(70, 'p').c_str());
  EXPECT_EQ(rec.code, err::kOutOfMemory);
  EXPECT_EQ(rec.code2, err::kOptimizerOutOfMemory);
  EXPECT_EQ(std::string(rec.location), "\"" + std::string(53, 'p') + "\"@network");
  // The returned value is the raised code, while the record holds the general out-of-memory code
  // and keeps the raised one as second code.
  EXPECT_EQ(set_error_code(rec, err::kPoolAllocFailed, "API"), err::kPoolAllocFailed);
  EXPECT_EQ(rec.code, err::kOutOfMemory);
  EXPECT_EQ(rec.code2, err::kPoolAllocFailed);
  EXPECT_STREQ(rec.location, "\"API\"@client");
  // This code is not remapped, so the second code left by the call before must be cleared to 0.
  set_error_code(rec, -12217, "<API>");
  EXPECT_EQ(rec.code2, 0);
}

TEST_F(Messages, FullErrorTextFillsTheArguments) {
  ASSERT_EQ(attach(), 0);
  ErrorRecord rec;
  char buf[256];
  get_error_text(rec, buf, sizeof buf);
  EXPECT_STREQ(buf, "");
  // The second argument contains "%s" itself, which must come out unchanged instead of being taken
  // for another place.
  record_error(rec, -10005, 0, 1, kOriginClient, "THEN", "ELSE %s", "");
  get_error_text(rec, buf, sizeof buf);
  EXPECT_STREQ(buf, "THEN token expected in place of ELSE %s");
  get_error_text(rec, buf, 35);  // the message fits, its arguments do not
  EXPECT_STREQ(buf, "?1 token expected in place of ?2");
  record_error(rec, -12318, 0, 1, kOriginClient, "fk_orders", "customer_id", "");
  // Here even the unfilled message is too long, so it is cut to 19 characters, which end just
  // after the first place and its closing quote.
  get_error_text(rec, buf, 20);
  EXPECT_STREQ(buf, "Error creating '?1'");
  record_error(rec, -12352, 0, 1, kOriginClient, "a", "b", "");
  get_error_text(rec, buf, 19);  // cut inside a place: the lone "%" goes
  EXPECT_STREQ(buf, "Illegal database '");
  record_error(rec, -10112, -12593, 0, kOriginClient, nullptr, nullptr, "");
  get_error_text(rec, buf, sizeof buf);
  EXPECT_STREQ(buf, "Out of memory (failed to allocate memory in optimizer)");
}

TEST_F(Messages, DetailRecordReplacesTheShortTexts) {
  ASSERT_EQ(attach(), 0);
  auto detail = [](const std::string& t1, const std::string& t2, const std::string& full) {
    // Builds a block with a 40-byte head and far more room than the texts need, so that the
    // shrinking can be seen.
    std::vector<std::uint8_t> block(40 + 500, 0);
    // Each offset counts from byte 40 and skips the texts before it with their terminators:
    // "orders" and "customers" give 0, 7 and 17.
    std::uint16_t offsets[3] = {0, static_cast<std::uint16_t>(t1.size() + 1),
                                static_cast<std::uint16_t>(t1.size() + t2.size() + 2)};
    for (int i = 0; i < 3; ++i) std::memcpy(block.data() + 34 + 2 * i, &offsets[i], 2);
    std::string texts = t1 + '\0' + t2 + '\0' + full + '\0';
    std::memcpy(block.data() + 40, texts.data(), texts.size());
    return block;
  };
  ErrorRecord rec;
  record_error(rec, -12317, 0, 0, kOriginServer, "short", "short", "");
  set_error_detail(rec, detail("orders", "customers", ""));
  // The texts take 7 + 10 + 1 = 18 bytes, the last one being the terminator of the empty message,
  // and 64 spare bytes stay behind them.
  EXPECT_EQ(rec.detail.size(), 40u + 18 + 64);
  char buf[256];
  // The complete message is empty, so the code's message is filled, with the block's texts rather
  // than "short".
  get_error_text(rec, buf, sizeof buf);
  EXPECT_STREQ(buf, "Error creating 'orders', duplicate table reference 'customers'");
  set_error_detail(rec, detail("x", "y", "Server says no"));
  // A complete message is used as it stands, without lookup or filling, and only cut to the 9
  // characters that fit.
  get_error_text(rec, buf, 10);
  EXPECT_STREQ(buf, "Server sa");
  // A new error must drop the old block, or its texts would hide the new arguments.
  record_error(rec, -12317, 0, 0, kOriginServer, "a", "b", "");
  EXPECT_TRUE(rec.detail.empty());
}

TEST_F(Messages, ObjectNames) {
  struct Case {
    const char *db, *owner, *object, *text;
  };
  // Null and empty parts count alike as not given, and a separator appears only between two parts
  // that are present.
  const Case cases[] = {
      {"sales", "dba", "orders", "sales!dba.orders"}, {"sales", "dba", "", "sales!dba"},
      {"sales", nullptr, "orders", "sales!orders"},   {"", "dba", "orders", "dba.orders"},
      {nullptr, nullptr, "orders", "orders"},         {"", "", "", ""},
  };
  char buf[256];
  for (const Case& c : cases) {
    format_object_name(c.db, c.owner, c.object, buf, sizeof buf);
    EXPECT_STREQ(buf, c.text);
  }
}

}  // namespace
}  // namespace brenvox
