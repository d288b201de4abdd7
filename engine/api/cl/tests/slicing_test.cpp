// A program that never ends hands control back when its time is up: the
// interpreter reads the clock between statements (between runs of cheap
// ones), not after every node.
#include "engine/api/cl/tests/api_fixture.h"

namespace {

class Slicing : public ApiTest {};

TEST_F(Slicing, EndlessLoopsReturnWithinTheWait) {
  // An empty loop is one jump to itself; the others run statements and
  // expressions between their jumps.
  const char* const programs[] = {
      "for (;;) ;\n",
      "integer i = 0;\nwhile (1) i++;\n",
      "float s = 0;\ninteger i;\nfor (i = 1; i > 0; i = i + 0) s = s + i * 2;\n",
      "float s = 0;\ninteger i = 0;\nwhile (i >= 0) s = s + i;\n",
      "procedure p(n) returns integer; { return n + 1; } end procedure p;\ninteger i = 0;\nwhile (1) i = p(i);\n",
  };
  for (const char* program : programs) {
    SCOPED_TRACE(program);
    CLHandle h = open_session();
    exec(h, program);
    for (int round = 0; round < 3; ++round) {
      char buffer[64];
      uint16_t type = 64, length = 60, scale = 0, flags = 0;
      const auto start = std::chrono::steady_clock::now();
      // A wait of 5 hundredths: one budget of 50 ms.
      EXPECT_EQ(CLGetItem(h, 5, &type, &length, &scale, &flags, buffer), CL_NO_ITEM);
      const auto took = std::chrono::duration_cast<std::chrono::milliseconds>(
          std::chrono::steady_clock::now() - start);
      EXPECT_LT(took.count(), 1000);
    }
  }
}

}  // namespace
