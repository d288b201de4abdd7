// Loading libpq: every function this layer calls resolves from the
// installed library, and a library that is missing or lacks a function is
// refused with a message that names it.
#include "dataserver/store/postgresql/libpq_library.h"

#include <gtest/gtest.h>

namespace dataserver::postgresql {
namespace {

TEST(LibpqLibraryTest, TheInstalledLibraryHasEveryFunction) {
  std::string message;
  const auto functions = load_libpq_from(kLibpqFile, &message);
  ASSERT_TRUE(functions) << message;
#define EXPECT_RESOLVED(name) EXPECT_NE(functions->name, nullptr) << #name;
  DATASERVER_LIBPQ_FUNCTIONS(EXPECT_RESOLVED)
#undef EXPECT_RESOLVED
  EXPECT_TRUE(load_libpq(&message)) << message;
}

TEST(LibpqLibraryTest, AnUnusableLibraryIsRefusedWithItsReason) {
  struct Case {
    const char* file;
    const char* reason;  // a part of the message
  } cases[] = {
      {"libpq-not-installed.so.5", "libpq-not-installed.so.5"},
      {"libm.so.6", "has no function PQclear"},  // loads, but is no libpq
  };
  for (const Case& c : cases) {
    std::string message;
    EXPECT_FALSE(load_libpq_from(c.file, &message)) << c.file;
    EXPECT_NE(message.find("PostgreSQL client library"), std::string::npos) << message;
    EXPECT_NE(message.find(c.reason), std::string::npos) << message;
  }
}

}  // namespace
}  // namespace dataserver::postgresql
