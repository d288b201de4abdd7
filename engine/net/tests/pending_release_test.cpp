// Releases of server statements that cannot go out now wait on their
// connection, however many there are, and ride on the next request; a
// request that fails to go out gives its rider back.
#include <brenvox/cl.h>
#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <vector>

#include "engine/net/request_exchange.h"
#include "engine/session/session.h"
#include "engine/wire/opcodes.h"
#include "engine/wire/reply_message.h"
#include "engine/wire/transaction_request.h"

namespace brenvox {
namespace {

// No connection is opened under this number, so whatever is sent on it fails, which is the
// condition both tests need.
constexpr std::uint32_t kNoSuchTransportConnection = 9999;

class PendingReleaseTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // mkdtemp writes the generated name over the X's, so the pattern must be a writable array and
    // not a string literal.
    char pattern[] = "/tmp/pending-release-XXXXXX";
    root_ = mkdtemp(pattern);
    setenv("BRENVOX_SYSTEM_DIR", root_.c_str(), 1);
    ASSERT_EQ(CLInit(&handle_, "", "tester", "", ""), 0);
    const EngineState& e = engine();
    // Takes the first occupied slot of the engine's table as the session that CLInit has just
    // opened.
    for (std::int16_t i = 0; i < e.table_size && !session_; ++i) session_ = e.table[i];
    ASSERT_NE(session_, nullptr);
    set_current_session(session_);
    connection_.connection_number = kNoSuchTransportConnection;
  }
  void TearDown() override {
    CLEnd(handle_);
    std::filesystem::remove_all(root_);
  }

  std::filesystem::path root_;
  CLHandle handle_ = 0;
  SessionRecord* session_ = nullptr;
  DbmsConnection connection_{};
};

TEST_F(PendingReleaseTest, ReleasesThatCannotGoOutAreAllKept) {
  std::vector<std::uint32_t> ids;
  for (std::uint32_t id = 1; id <= 25; ++id) {
    request_deselect(&connection_, id);
    ids.push_back(id);
  }
  // Compares the whole list, so a release that is dropped, doubled or out of order fails.
  EXPECT_EQ(connection_.pending_releases, ids);
  // No request may stay queued on the session after the releases were put aside.
  EXPECT_EQ(session_->request_head, nullptr);
}

TEST_F(PendingReleaseTest, AFailedRequestGivesItsRiderBack) {
  connection_.pending_releases = {7, 8};
  build_transaction_request(op::kCommit, 0, session_->inline_request);
  EXPECT_EQ(request_queue_statement(&connection_, session_->inline_request, wire::kInlineReplySize, nullptr), 0);
  // The release that was to ride along is back in its old place: 7 still comes before 8, and
  // neither appears twice.
  EXPECT_EQ(connection_.pending_releases, (std::vector<std::uint32_t>{7, 8}));
  EXPECT_EQ(session_->request_head, nullptr);
}

}  // namespace
}  // namespace brenvox
