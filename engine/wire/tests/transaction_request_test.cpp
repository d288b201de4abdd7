/*
 * Pins the exact bytes of the COMMIT, ROLLBACK and BEGIN requests by comparing the builder's
 * output with a request assembled here from plain offsets.
 */
#include "engine/wire/transaction_request.h"

#include <gtest/gtest.h>

#include <vector>

namespace brenvox {
namespace {

// The 0xEE fill exposes a header byte the builder leaves unwritten; resizing to the returned
// length turns a refused opcode into an empty vector.
std::vector<std::uint8_t> request(std::uint8_t opcode, std::uint32_t timeout) {
  std::vector<std::uint8_t> out(kInlineRequestSize, 0xEE);
  out.resize(build_transaction_request(opcode, timeout, out.data()));
  return out;
}

std::vector<std::uint8_t> expected(std::uint8_t length, std::uint8_t kind,
                                   std::uint32_t timeout, std::vector<std::uint8_t> body) {
  std::vector<std::uint8_t> out(48 + body.size(), 0);
  for (std::size_t i = 0; i < body.size(); ++i) out[48 + i] = body[i];
  out[20] = length;
  for (int i = 0; i < 4; ++i) out[36 + i] = static_cast<std::uint8_t>(timeout >> (8 * i));
  out[46] = kind;
  out[47] = 1;
  return out;
}

TEST(TransactionRequest, FixedBodiesAndHeaders) {
  // 48 header bytes and 3 body bytes give 51; the time-out of 30 passed in must come out as 0.
  EXPECT_EQ(request(op::kCommit, 30), expected(51, 86, 0, {120, 48, 1}));
  EXPECT_EQ(request(op::kRollback, 30), expected(51, 87, 0, {132, 48, 1}));
  // Only BEGIN carries the connection's time-out.
  EXPECT_EQ(request(op::kBegin, 0x01020304), expected(52, 88, 0x01020304, {4, 8, 48, 1}));
  EXPECT_TRUE(request(90, 0).empty());
}

}  // namespace
}  // namespace brenvox
