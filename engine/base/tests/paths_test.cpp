/*
 * Checks the path helpers on literal strings, mixing both separators, with buffers small enough to
 * show the size limits.
 */
#include "engine/base/paths.h"

#include <gtest/gtest.h>

#include <cstring>

namespace brenvox {
namespace {

TEST(Paths, AddSeparator) {
  char path[16] = "C:\\DATA";
  EXPECT_EQ(path_add_backslash(path, sizeof path), 1);
  EXPECT_STREQ(path, "C:\\DATA/");
  EXPECT_EQ(path_add_backslash(path, sizeof path), 0);
  char windows[16] = "C:\\DATA\\";
  EXPECT_EQ(path_add_backslash(windows, sizeof windows), 0);
  char empty[4] = "";
  EXPECT_EQ(path_add_backslash(empty, sizeof empty), 0);
  EXPECT_STREQ(empty, "");
  char full[4] = "abc";
  EXPECT_EQ(path_add_backslash(full, sizeof full), 0);  // no room
  EXPECT_STREQ(full, "abc");
}

TEST(Paths, FileNameAbsoluteAndSeparators) {
  const char* p = "a\\b/c.txt";
  // The last separator is the "/" at index 3, so the name starts at index 4; the result points
  // into the path itself and is not a copy.
  EXPECT_EQ(path_file_name(p), p + 4);
  const char* q = "c.txt";
  EXPECT_EQ(path_file_name(q), q);
  EXPECT_EQ(path_is_absolute("\\x"), 1);
  EXPECT_EQ(path_is_absolute("/x"), 1);
  EXPECT_EQ(path_is_absolute("C:\\x"), 1);
  // A letter and a colon alone do not make a path absolute; the separator after them is required.
  EXPECT_EQ(path_is_absolute("C:x"), 0);
  EXPECT_EQ(path_is_absolute("x\\y"), 0);
  // Exactly the three bytes the call writes, terminator included.
  char cur[3];
  path_current_dir(cur);
  EXPECT_STREQ(cur, "./");
  char mixed[] = "a\\b/c\\";
  path_normalize_separators(mixed);
  EXPECT_STREQ(mixed, "a/b/c/");
}

}  // namespace
}  // namespace brenvox
