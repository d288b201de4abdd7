// A GLOBAL procedure of "initialize.dal" is callable from every session.
#include <brenvox/cl.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

// Joins the output items of a program, one per line, so printing 42 gives "42\n"; a failed send or
// execution gives "error" instead.
std::string run(CLHandle h, const char* program) {
  if (CLSend(h, program, -1) != 0 || CLExec(h) != 0) return "error";
  std::string out;
  std::vector<char> buffer(256);
  for (;;) {
    // CLGetItem takes these by pointer, so they are set again for each item; length goes in as the
    // room in the buffer and is then used as the item's size.
    uint16_t type = 64, length = 255, scale = 0, flags = 0;
    const int16_t r = CLGetItem(h, -1, &type, &length, &scale, &flags, buffer.data());
    if (r == 0) out += std::string(buffer.data(), length) + "\n";
    else if (r != 1 && r != -5) break;
  }
  return out;
}

TEST(GlobalProcedure, InitializeScriptProceduresReachEverySession) {
  char pattern[] = "/tmp/globalprocXXXXXX";
  const fs::path root = mkdtemp(pattern);
  fs::create_directories(root / "system");
  fs::create_directories(root / "run");
  setenv("BRENVOX_SYSTEM_DIR", (root / "system").c_str(), 1);
  const fs::path old = fs::current_path();
  fs::current_path(root / "run");
  // The temporary stream is destroyed at the end of this statement, which closes the file before
  // either CLInit runs.
  std::ofstream(root / "run" / "initialize.dal")
      << "global procedure twice(n) returns integer; { return n * 2; } end procedure twice;\n"
         "procedure local_only() { } end procedure local_only;\n";
  CLHandle a = 0, b = 0;
  ASSERT_EQ(CLInit(&a, "", "", "", ""), 0);
  ASSERT_EQ(CLInit(&b, "", "", "", ""), 0);
  EXPECT_EQ(run(a, "print twice(21);"), "42\n");
  EXPECT_EQ(run(b, "print twice(4);"), "8\n");
  // One session redefining it leaves the other's alone.
  EXPECT_EQ(run(a, "procedure twice(n) returns integer; { return n; } end procedure twice;\n"
                   "print twice(5);"), "5\n");
  // The result is 10, not 5, because b still has the doubling version.
  EXPECT_EQ(run(b, "print twice(5);"), "10\n");
  CLEnd(a);
  CLEnd(b);
  // Steps out of the temporary tree before it is removed.
  fs::current_path(old);
  fs::remove_all(root);
}

}  // namespace
