/*
 * Drives CL1_Lib with one parameter block against a fake client that records worker calls as text.
 * A test fills the block, passes an opcode to run, and compares the recorded call and then the
 * fields written back. CL1_Lib itself answers 0 for every opcode tried here, so a worker's outcome
 * is read from the block's result field.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "brenvox/cl1.h"
#include "engine/api/xdb/tests/fake_client.h"
#include "engine/base/error_codes.h"

namespace brenvox {
namespace {

using testing::fake;

class Cl1Test : public ::testing::Test {
 protected:
  void SetUp() override {
    fake = testing::FakeClient();
    std::memset(&block_, 0, sizeof block_);
    // Slot number 1 with an empty lower half, which the recorded calls show as 65536.
    block_.handle = 1u << 16;
  }
  // Clears the record first, so an empty answer means that this opcode reached no worker. The busy
  // flag must be free again after the call.
  std::string run(std::int16_t opcode) {
    block_.opcode = opcode;
    fake.calls.clear();
    EXPECT_EQ(CL1_Lib(&block_), 0);
    EXPECT_FALSE(fake.busy);
    return fake.last();
  }
  Cl1ParameterBlock block_;
};

TEST_F(Cl1Test, OpcodesCallTheirWorkers) {
  char text[] = "PRINT 1;";
  block_.data = text;
  block_.length = -1;
  block_.flags = 0;
  EXPECT_EQ(run(CL1_BREAK), "break(65536,0)");
  EXPECT_EQ(run(CL1_SEND), "send(65536,'PRINT 1;',-1)");
  block_.type = 12;
  block_.length = 8;
  block_.scale = 0;
  block_.flags = 4;
  EXPECT_EQ(run(CL1_SEND_ITEM), "send_item(65536,12,8,0,4,'PRINT 1;')");
  EXPECT_EQ(run(CL1_END), "end(65536)");
  EXPECT_EQ(run(CL1_EXEC), "exec(65536)");
  EXPECT_EQ(run(CL1_UNGET_ITEM), "unget_item(65536)");
  EXPECT_EQ(run(CL1_STATE), "state(65536)");

  fake.result = -6;
  run(CL1_STATE);
  EXPECT_EQ(block_.result, -6);
}

// The fake hands out slot number 3; joined with the caller's 7 this gives 3 * 65536 + 7 = 196615.
TEST_F(Cl1Test, InitKeepsTheLowHalfOfTheHandle) {
  char host[] = "h", user[] = "u", password[] = "p", connect[] = "c";
  block_.host = host;
  block_.user = user;
  block_.password = password;
  block_.connect = connect;
  block_.handle = 7;
  EXPECT_EQ(run(CL1_INIT), "init('h','u','p','c')");
  EXPECT_EQ(block_.handle, (3 << 16) | 7);
  EXPECT_EQ(block_.result, 0);
}

TEST_F(Cl1Test, GetItemConInfoAndGetErrWriteBack) {
  char buffer[16];
  block_.data = buffer;
  block_.wait = 3;
  // The type goes both ways: 64 is the type asked for, and the worker replaces it with the item's
  // own, 12.
  block_.type = 64;
  fake.item_type = 12;
  EXPECT_EQ(run(CL1_GET_ITEM), "get_item(65536,3,64)");
  EXPECT_EQ(block_.type, 12);
  EXPECT_EQ(block_.length, 5);
  EXPECT_EQ(block_.scale, 2);
  EXPECT_EQ(block_.flags, 1);

  // Con info always asks about the handle's own session.
  char host[64], user[64], third[64], fourth[64];
  block_.host = host;
  block_.user = user;
  block_.password = third;
  block_.connect = fourth;
  fake.texts[0] = "server";
  fake.state = -2;
  EXPECT_EQ(run(CL1_CON_INFO), "con_info(65536,0,65536)");
  EXPECT_EQ(block_.version, 13603u);
  EXPECT_EQ(block_.info1.start_tick, 4242u);
  EXPECT_EQ(block_.info2.state, -2);
  EXPECT_STREQ(host, "server");

  fake.code = -12898;
  fake.second_code = 5;
  // The third text of an error report is the message, and it lands in the block's password field.
  fake.texts[2] = "API@client: Invalid session identifier";
  EXPECT_EQ(run(CL1_GET_ERR), "get_err(65536)");
  EXPECT_EQ(block_.info1.code, err::kInvalidSession);
  EXPECT_EQ(block_.info2.second_code, 5);
  EXPECT_STREQ(third, "API@client: Invalid session identifier");
}

TEST_F(Cl1Test, OtherOpcodesDoNothing) {
  // A preset value shows that an opcode without a worker leaves the result untouched instead of
  // setting it to 0.
  block_.result = 1234;
  for (std::int16_t opcode : {0, 2, 3, 4, 7, 8, 9, 13, 15, 16, 17, 18, 23, -1, 0x7FFF}) {
    EXPECT_EQ(run(opcode), "") << opcode;
    EXPECT_EQ(block_.result, 1234) << opcode;
  }
}

}  // namespace
}  // namespace brenvox
