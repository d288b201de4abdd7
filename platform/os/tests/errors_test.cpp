/*
 * Checks the translation of errno values into system error numbers, with and without the path that
 * failed, and the texts held for those numbers.
 */
#include "platform/os/errors.h"

#include <gtest/gtest.h>

#include <cerrno>

namespace brenvox::os {
namespace {

TEST(OsErrors, ErrnoMapsToSystemErrorNumbers) {
  // Several errno values share one number, as EACCES, EPERM and EISDIR all give 5, so the number
  // cannot be turned back into an errno.
  struct Case {
    int err;
    SysError expected;
  };
  const Case cases[] = {
      {0, 0},          {ENOENT, 2},   {ENOTDIR, 3},  {EMFILE, 4},  {ENFILE, 4},
      {EACCES, 5},     {EPERM, 5},    {EISDIR, 5},   {EROFS, 19},  {ESPIPE, 25},
      {ETXTBSY, 32},   {EEXIST, 80},  {EINVAL, 87},  {ENOSPC, 112}, {ENOTEMPTY, 145},
      {ENAMETOOLONG, 206},
  };
  for (const auto& c : cases) EXPECT_EQ(error_from_errno(c.err), c.expected) << "errno " << c.err;
}

TEST(OsErrors, UnknownErrnoNeverLeaksThrough) {
  // EHOSTDOWN has no file meaning; its raw value must not come back.
  EXPECT_EQ(error_from_errno(EHOSTDOWN), kGenFailure);
  EXPECT_EQ(error_from_errno(12345), kGenFailure);
}

TEST(OsErrors, MissingFolderIsPathNotFound) {
  EXPECT_EQ(error_for_path(ENOENT, "/no-such-folder-here/x.txt"), kPathNotFound);
  EXPECT_EQ(error_for_path(ENOENT, "\\no-such-folder-here\\x.txt"), kPathNotFound);
  // /tmp exists, so only the last name is missing; a bare name counts as lying in the current
  // folder, which exists too.
  EXPECT_EQ(error_for_path(ENOENT, "/tmp/no-such-file-here.txt"), kFileNotFound);
  EXPECT_EQ(error_for_path(ENOENT, "no-such-file-here.txt"), kFileNotFound);
}

TEST(OsErrors, TextsForKnownNumbersOnly) {
  ASSERT_NE(error_text(kSharingViolation), nullptr);
  ASSERT_NE(error_text(kFileNotFound), nullptr);
  EXPECT_EQ(error_text(9999), nullptr);
}

}  // namespace
}  // namespace brenvox::os
