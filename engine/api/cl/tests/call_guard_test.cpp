// Nothing thrown inside the library reaches the host program: the call that
// met it answers -1, CLGetErr tells why, and the session goes on.
#include <new>
#include <stdexcept>

#include "engine/api/cl/call_guard.h"
#include "engine/api/cl/tests/api_fixture.h"
#include "engine/base/error_codes.h"

namespace {

using brenvox::without_exceptions;

class CallGuard : public ApiTest {
 protected:
  static int32_t error_code(CLHandle h) {
    int32_t code = 0, code2 = 0;
    char t1[64], t2[64], msg[256];
    CLGetErr(h, &code, &code2, t1, t2, msg);
    return code;
  }
};

TEST_F(CallGuard, AnExceptionBecomesTheCallsErrorAndTheSessionGoesOn) {
  const CLHandle h = open_session();
  exec(h, "print 1; print 2;");  // a program is running when the failure comes
  struct Case {
    void (*thrower)();
    int32_t code;
  } cases[] = {
      {[] { throw std::bad_alloc(); }, brenvox::err::kOutOfMemory},
      {[] { throw std::length_error("too long"); }, brenvox::err::kOutOfMemory},
      {[] { throw std::runtime_error("other"); }, brenvox::err::kInternalError},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(without_exceptions(h, [&]() -> int16_t {
                c.thrower();
                return 0;
              }),
              -1);
    EXPECT_EQ(error_code(h), c.code);
  }
  EXPECT_EQ(without_exceptions(0, []() -> int16_t { throw std::bad_alloc(); }), -1);
  EXPECT_EQ(error_code(0), brenvox::err::kOutOfMemory);
  exec(h, "print 3;");
  EXPECT_EQ(next_text(h), "3");
}

}  // namespace
