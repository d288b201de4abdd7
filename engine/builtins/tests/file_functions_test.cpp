/*
 * Runs the file and directory built-ins against real files in the fixture's working folder.
 * Results are checked both through the built-ins and by reading the files directly, and failures
 * by the raised code, its text or the packed word. Handles are slot numbers given out from the
 * lowest free one, so the tests use literal handles such as 0 and rely on the order of opens and
 * closes.
 */
#include "engine/builtins/tests/builtin_fixture.h"

#include <filesystem>
#include <sys/stat.h>
#include <utime.h>

#include "engine/base/error_codes.h"
#include "engine/datetime/storage.h"

namespace brenvox {
namespace {

using Files = testing::BuiltinTest;

TEST_F(Files, WriteAndReadLines) {
  call("$create", {S("sub\\f.txt")});
  EXPECT_EQ(raised(), err::kSystemIo);  // no such folder
  ASSERT_EQ(call("$mkdir", {S("sub")}), nullptr);
  ASSERT_EQ(raised(), 0);
  call("$create", {S("sub\\f.txt")});
  ASSERT_EQ(raised(), 0);
  call("$create", {S("sub/f.txt")});  // existing: no error
  ASSERT_EQ(raised(), 0);
  // Leading blanks of the path are dropped, and the backslash separates folders just as the slash
  // does.
  ValueRecord* h = call("$open", {S("  sub\\f.txt")});
  ASSERT_NE(h, nullptr);
  EXPECT_EQ(number(h), 0);
  call("$writeline", {I(0), S("first  ")});
  call("$writeline", {I(0), C(std::string("ch\0", 3))});
  call("$writeline", {I(0), B("\x01")});
  // Each line gets CR LF: 7 + 2, 3 + 2 and 1 + 2 bytes make 17. The zero byte that ends the CHAR
  // value is written as a blank.
  EXPECT_EQ(number(call("$geteof", {I(0)})), 17);
  call("$close", {I(0)});
  EXPECT_EQ(read_file("sub/f.txt"), "first  \r\nch \r\n\x01\r\n");

  write_file("lines.txt", std::string("lf\nlfcr\n\rcrlf\r\nlast"));
  ASSERT_NE(call("$openreadonly", {S("lines.txt")}), nullptr);
  std::vector<std::string> got;
  // Two calls more than there are lines, to show that reading past the end keeps giving NULL. CR
  // LF ends one line, but the CR after "lfcr" and its LF yields an empty line of its own.
  for (int i = 0; i < 7; ++i) got.push_back(text(call("$readline", {I(0)})));
  std::vector<std::string> want = {"lf", "lfcr", "", "crlf", "last", "<null>", "<null>"};
  EXPECT_EQ(got, want);
  call("$writeline", {I(0), S("x")});
  // The line was only buffered, so the failed write shows up when $close flushes it.
  EXPECT_EQ(text_of("$close", {I(0)}), "error -10108");  // opened for reading only
  EXPECT_EQ(text_of("$close", {I(0)}), "error -12153");  // closed all the same
}

TEST_F(Files, BytesPositionsAndSize) {
  write_file("b.bin", "");
  ASSERT_NE(call("$open", {S("b.bin")}), nullptr);
  call("$write", {I(0), S("hello")});
  // Positions count from 1, so this overwrites offset 0 and "hello" becomes "Jello".
  call("$write", {I(0), S("J"), I(1)});
  // Position 2 is offset 1, giving "ell". The next read names no position and goes on from there:
  // it asks for 100 bytes and gets the one left. At the end a read gives NULL, while a count of 0
  // gives an empty value that is not NULL.
  EXPECT_EQ(text(call("$read", {I(0), I(3), I(2)})), "ell");
  EXPECT_EQ(text(call("$read", {I(0), I(100)})), "o");
  EXPECT_EQ(text(call("$read", {I(0), I(5)})), "<null>");
  EXPECT_EQ(text(call("$read", {I(0), I(0)})), "");
  call("$seteof", {I(0), I(2)});
  EXPECT_EQ(number(call("$geteof", {I(0)})), 2);
  EXPECT_EQ(text_of("$seteof", {I(0)}), "error -10018");
  call("$close", {I(0)});
  EXPECT_EQ(read_file("b.bin"), "Je");

  write_file("big.bin", std::string(100000, 'z'));
  ASSERT_NE(call("$open", {S("big.bin")}), nullptr);
  ValueRecord* v = call("$read", {I(0), I(100000)});
  ASSERT_NE(v, nullptr);
  // The count is cut to kReadMax, the largest length the value's 16-bit length field can hold.
  EXPECT_EQ(counted_length(v->data()), 65535);
}

TEST_F(Files, HandlesAndOpenErrors) {
  for (int i = 0; i < 10; ++i) {
    std::string name = "f" + std::to_string(i);
    write_file(name, "");
    ASSERT_EQ(number(call("$open", {S(name)})), i);
  }
  // All ten slots are taken, so the open fails for want of a slot although the file exists.
  EXPECT_EQ(text_of("$open", {S("f0")}), "error -12382");
  EXPECT_EQ(text_of("$close", {I(10)}), "error -12153");
  call("$close", {I(3)});
  EXPECT_EQ(text_of("$close", {I(3)}), "error -12153");
  EXPECT_EQ(text_of("$readline", {I(3)}), "error -12153");
  // Handle 2 is open; the surplus argument alone is refused.
  EXPECT_EQ(text_of("$readline", {I(2), I(1)}), "error -10018");
  // Slot 3 is free again, so the error concerns the file. The failed open takes no slot, as the
  // later open of "f3" still gets 3.
  EXPECT_EQ(text_of("$open", {S("nothing.txt")}), "error -12154");
  EXPECT_STREQ(last_raised_text(), "nothing.txt");
  EXPECT_EQ(number(call("$open", {S("f3")})), 3);  // the freed slot
  std::string long_name(300, 'n');
  call("$close", {I(3)});
  // An overlong name raises the same code as a missing file. Slot 3 was freed first, or the lack
  // of a slot would be raised instead.
  EXPECT_EQ(text_of("$open", {S(long_name)}), "error -12154");
}

TEST_F(Files, RenameDeleteAndFolders) {
  write_file("a.txt", "a");
  write_file("b.txt", "b");
  // An existing target is not overwritten, and the error names the target, not the source.
  EXPECT_EQ(text_of("$rename", {S("a.txt"), S("b.txt")}), "error -12141");
  EXPECT_STREQ(last_raised_text(), "b.txt");
  EXPECT_EQ(last_packed_raise(), make_error_word(err::kFileAlreadyExists, 183));
  EXPECT_EQ(text_of("$rename", {S("none.txt"), S("c.txt")}), "error -12154");
  call("$rename", {S("a.txt"), S("c.txt")});
  EXPECT_EQ(raised(), 0);
  EXPECT_EQ(read_file("c.txt"), "a");
  EXPECT_EQ(text_of("$rename", {S("c.txt")}), "error -10018");

  call("$delete", {S("c.txt")});
  EXPECT_EQ(raised(), 0);
  EXPECT_FALSE(exists("c.txt"));
  EXPECT_EQ(text_of("$delete", {S("c.txt")}), "error -12154");
  EXPECT_EQ(text_of("$delete", {S("nodir/c.txt")}), "error -12154");

  call("$mkdir", {S("d")});
  EXPECT_EQ(text_of("$mkdir", {S("d")}), "error -10108");
  // The system part is 183, as for the refused rename, but the engine code is the general I/O one.
  EXPECT_EQ(last_packed_raise(), make_error_word(err::kSystemIo, 183));
  // A folder counts as existing too.
  EXPECT_EQ(value_get_integer(call("$fileexists", {S("d")})), 1);
  call("$rmdir", {S("d")});
  EXPECT_EQ(raised(), 0);
  EXPECT_FALSE(exists("d"));
  EXPECT_EQ(value_get_integer(call("$fileexists", {S("d")})), 0);
  EXPECT_EQ(text_of("$rmdir", {S("d")}), "error -10108");

  EXPECT_EQ(text(call("$getcwd", {})), std::filesystem::current_path().string());
}

TEST_F(Files, FileStamp) {
  write_file("s.txt", "x");
  std::tm fields{};
  fields.tm_year = 2021 - 1900;
  fields.tm_mon = 2;
  fields.tm_mday = 4;
  fields.tm_hour = 5;
  fields.tm_min = 6;
  fields.tm_sec = 7;
  fields.tm_isdst = -1;
  // Access and modification time get the same value, so the expected stamp doesn't depend on which
  // one is read.
  utimbuf times{std::mktime(&fields), std::mktime(&fields)};
  ASSERT_EQ(::utime("s.txt", &times), 0);
  ValueRecord* v = call("$filestamp", {S("s.txt")});
  ASSERT_NE(v, nullptr);
  ASSERT_EQ(v->storage(), SC_TIMESTAMP);
  DateTimeRecord r = timestamp_from_bytes(v->data());
  // tm_mon counts from 0, so 2 is month 3. The last field is 0 because utime sets whole seconds.
  EXPECT_EQ(r, (DateTimeRecord{2021, 3, 4, 5, 6, 7, 0}));
  EXPECT_EQ(text_of("$filestamp", {S("gone.txt")}), "error -12154");
}

}  // namespace
}  // namespace brenvox
