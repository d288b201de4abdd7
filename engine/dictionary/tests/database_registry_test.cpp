// Sharing of cached dictionaries between connections, sessions and users,
// and the registry's limits.
#include "engine/dictionary/database_registry.h"

#include <gtest/gtest.h>

#include <string>

#include "engine/base/error_codes.h"
#include "engine/dictionary/tests/dictionary_test_support.h"

namespace brenvox::dictionary {
namespace {

namespace fx = wire::fixture;
using testing::FakeFetcher;

constexpr std::uint32_t kWriterId = 6;
// With this word Writer is a DBA; Reader's word of 0 gives no such standing.
constexpr std::uint32_t kDbaWord = 0x00FF0000;

// googletest builds a new fixture for each test, so a test starts with an empty registry, the
// databases demo and other, and the users Reader and Writer.
class Registry : public ::testing::Test {
 protected:
  Registry() {
    fetcher.databases["demo"] = fx::demo_dictionary();
    wire::DictionaryModel other = fx::demo_dictionary();
    // The two models are otherwise the same. A number of its own keeps other apart from demo,
    // since lookups and closes go by number.
    other.database_number = 8;
    fetcher.databases["other"] = other;
    fetcher.users["Reader"] = {fx::kReaderId, 0};
    fetcher.users["Writer"] = {kWriterId, kDbaWord};
  }

  DatabaseDescriptor* connect(const char* user, std::uint32_t connection = 1, const char* server = "main") {
    DatabaseDescriptor* d = nullptr;
    // EXPECT and not ASSERT, which returns without a value and so does not compile in a function
    // that must return one.
    EXPECT_EQ(registry.register_descriptor(&d, connection, server, "zone", DatabaseDescriptor::kSameByteOrder, user, 0),
              err::kOk);
    return d;
  }
  DatabaseUserEntry* open(DatabaseDescriptor* d, const char* name = "demo") {
    DatabaseUserEntry* entry = nullptr;
    EXPECT_EQ(registry.open_database(*d, name, &entry), err::kOk);
    return entry;
  }

  // Declared first, because the registry is initialised with it and must be destroyed before it.
  FakeFetcher fetcher;
  DatabaseRegistry registry{fetcher, 0};
};

TEST_F(Registry, TwoSessionsOfOneUserShareSlotDictionaryAndEntry) {
  DatabaseDescriptor* a = connect("Reader", 1);
  DatabaseDescriptor* b = connect("Reader", 2);
  DatabaseUserEntry* ea = open(a);
  DatabaseUserEntry* eb = open(b);
  ASSERT_EQ(ea, eb);
  EXPECT_EQ(ea->use_count, 2u);
  EXPECT_EQ(ea->user_id, fx::kReaderId);
  EXPECT_EQ(ea->dictionary->user_count, 1);
  EXPECT_EQ(a->registry_entry, b->registry_entry);
  EXPECT_EQ(a->registry_entry->slots_in_use, 1);
  // The second open replaced the cached copy for the first session too.
  EXPECT_EQ(a->replacement_counter, 1u);
  EXPECT_EQ(ea->dictionary, a->registry_entry->slots[0].dictionary.get());

  // The first close still leaves one user of the slot, so it stays; the second releases the slot,
  // its dictionary and the user entry.
  EXPECT_EQ(registry.close_database(*a, fx::kDatabaseNumber), err::kOk);
  EXPECT_EQ(a->registry_entry->slots_in_use, 1);
  EXPECT_EQ(registry.close_database(*b, fx::kDatabaseNumber), err::kOk);
  EXPECT_EQ(b->registry_entry->slots_in_use, 0);
  EXPECT_FALSE(b->registry_entry->slots[0].dictionary);
  EXPECT_EQ(registry.user_entries_in_use(), 0);
}

TEST_F(Registry, TheOpenReplyGivesCreatorNameAndAbortTime) {
  fetcher.databases["demo"].abort_time = 600;
  DatabaseUserEntry* entry = open(connect("Reader"));
  EXPECT_EQ(entry->creator_name, "Reader");
  EXPECT_EQ(entry->abort_time, 600u);
}

TEST_F(Registry, TwoUsersShareTheDictionaryWithTheirOwnRights) {
  DatabaseUserEntry* reader = open(connect("Reader", 1));
  DatabaseUserEntry* writer = open(connect("Writer", 2));
  ASSERT_NE(reader, writer);
  EXPECT_EQ(reader->dictionary, writer->dictionary);
  EXPECT_EQ(reader->dictionary->user_count, 2);
  EXPECT_FALSE(reader->is_dba());
  EXPECT_TRUE(writer->is_dba());
  // Entries are counted per user, not per dictionary: one shared dictionary, two entries.
  EXPECT_EQ(registry.user_entries_in_use(), 2);
  // The reader's grants came with the reply and stay with the reader.
  const wire::PrivilegeView grants(&reader->privilege_block);
  ASSERT_FALSE(grants.empty());
  EXPECT_EQ(grants.grant_count(), 2);
}

TEST_F(Registry, ReopeningOnOneConnectionCountsUp) {
  DatabaseDescriptor* d = connect("Reader");
  DatabaseUserEntry* first = open(d);
  EXPECT_EQ(open(d), first);
  ASSERT_EQ(d->open_databases.size(), 1u);
  // The connection's own list keeps one element with a count of 2, the same number
  // find_open_database reports as uses.
  EXPECT_EQ(d->open_databases[0].use_count, 2);
  std::uint16_t uses = 0;
  DatabaseUserEntry* found = nullptr;
  EXPECT_EQ(registry.find_open_database(*d, fx::kDatabaseNumber, &found, &uses), err::kOk);
  EXPECT_EQ(found, first);
  EXPECT_EQ(uses, 2);
  EXPECT_EQ(registry.close_database(*d, fx::kDatabaseNumber), err::kOk);
  EXPECT_EQ(registry.close_database(*d, fx::kDatabaseNumber), err::kOk);
  // Two closes balance the two opens. A third finds nothing and gives kUnknownDatabase, while the
  // lookup says kDatabaseNotOpen; the lookup also takes null for a count the caller does not want.
  EXPECT_EQ(registry.close_database(*d, fx::kDatabaseNumber), err::kUnknownDatabase);
  EXPECT_EQ(registry.find_open_database(*d, fx::kDatabaseNumber, &found, nullptr), err::kDatabaseNotOpen);
}

TEST_F(Registry, DictionariesAreCachedPerDataserver) {
  DatabaseUserEntry* here = open(connect("Reader", 1, "main"));
  // MAIN2 differs from main by more than case, so it counts as another dataserver with its own
  // copy.
  DatabaseUserEntry* there = open(connect("Reader", 2, "MAIN2"));
  EXPECT_NE(here->dictionary, there->dictionary);
  EXPECT_EQ(registry.server_count(), 2u);
  // Server names compare without regard to case.
  EXPECT_EQ(open(connect("Reader", 3, "Main")), here);
  EXPECT_EQ(registry.server_count(), 2u);
}

TEST_F(Registry, TheEleventhDataserverIsRefused) {
  // Each name is new, so each call takes up one more server until the limit is reached.
  for (std::size_t i = 0; i < DatabaseRegistry::kMaxServers; ++i) connect("Reader", 1, ("s" + std::to_string(i)).c_str());
  DatabaseDescriptor* d = nullptr;
  EXPECT_EQ(registry.register_descriptor(&d, 1, "one-too-many", "zone", 1, "Reader", 0), err::kPoolAllocFailed);
  EXPECT_EQ(d, nullptr);
  // The refused call left no descriptor behind.
  EXPECT_EQ(registry.descriptor_count(), DatabaseRegistry::kMaxServers);
}

TEST_F(Registry, OpenDatabasesAreBoundedByTheSetting) {
  DatabaseRegistry small(fetcher, 2);
  DatabaseDescriptor* d = nullptr;
  ASSERT_EQ(small.register_descriptor(&d, 1, "main", "zone", 1, "Reader", 0), err::kOk);
  DatabaseDescriptor* w = nullptr;
  ASSERT_EQ(small.register_descriptor(&w, 2, "main", "zone", 1, "Writer", 0), err::kOk);
  DatabaseUserEntry* entry = nullptr;
  ASSERT_EQ(small.open_database(*d, "demo", &entry), err::kOk);
  // One database opened by two users already fills a limit of 2, so it is not distinct databases
  // that are counted.
  ASSERT_EQ(small.open_database(*w, "demo", &entry), err::kOk);
  // Full: even an open that would only count up an entry in use is refused.
  EXPECT_EQ(small.open_database(*d, "demo", &entry), err::kTooManyOpenDatabases);
  EXPECT_EQ(small.open_database(*d, "other", &entry), err::kTooManyOpenDatabases);
  // The refused open must not have raised the count.
  EXPECT_EQ(d->open_databases[0].use_count, 1);
}

TEST_F(Registry, ABadBufferChangesNothing) {
  DatabaseDescriptor* d = connect("Reader");
  DatabaseUserEntry* entry = open(d);
  std::vector<std::uint8_t> bad = testing::written(fx::demo_dictionary());
  // Cutting one byte off the end makes an otherwise good buffer unloadable.
  bad.resize(bad.size() - 1);
  DatabaseUserEntry* refused = nullptr;
  // apply_open takes the reply's bytes directly, so the test can hand in a bad one without going
  // through the fetcher.
  EXPECT_EQ(registry.apply_open(*d, "demo", bad, &refused), err::kCannotLoad);
  EXPECT_EQ(refused, nullptr);
  EXPECT_EQ(d->open_databases[0].use_count, 1);
  // The dictionary from the good open is still in place and answers lookups through the entry.
  EXPECT_EQ(entry->dictionary->find_by_owner_name("admin", "orders").key(), fx::kOrders);
  EXPECT_EQ(registry.open_database(*d, "nowhere", &refused), err::kUnknownDatabase);
}

TEST_F(Registry, ALocalDictionaryBelongsToTheSystemUser) {
  // Connection number 0 stands for a local dictionary: the entry gets the system user and all
  // rights, though the fixture gives the fetcher no user called anyone.
  DatabaseUserEntry* local = open(connect("anyone", 0));
  EXPECT_EQ(local->user_id, kSystemUserId);
  EXPECT_EQ(local->database_privileges, kAllRights);
  EXPECT_TRUE(local->privilege_block.empty());
}

TEST_F(Registry, ClosingTheLastDescriptorReleasesEverything) {
  DatabaseDescriptor* a = connect("Reader", 1);
  DatabaseDescriptor* b = connect("Writer", 2, "elsewhere");
  open(a);
  open(b, "other");
  // No close_database comes first: closing a descriptor also gives up the databases open on it,
  // here taking the entries from 2 to 1.
  registry.close_descriptor(a);
  EXPECT_EQ(registry.user_entries_in_use(), 1);
  registry.close_descriptor(a);  // no longer registered: ignored
  registry.close_descriptor(b);
  EXPECT_EQ(registry.descriptor_count(), 0u);
  EXPECT_EQ(registry.server_count(), 0u);
  EXPECT_EQ(registry.user_entries_in_use(), 0);
  // An emptied registry can be used again.
  EXPECT_NE(connect("Reader"), nullptr);
}

}  // namespace
}  // namespace brenvox::dictionary
