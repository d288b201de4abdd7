// A client connection's access to its DAL databases: the databases it has
// open, by number, and one backend handle per database, opened through the
// server's site on the
// first request that needs it and kept until the connection ends, with
// what its statements read from the catalog. The server's own rights gate
// runs here before any request touches an object, so a client that skips
// its checks gains nothing. Owned by the connection; only its request
// handlers touch it.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <unordered_set>
#include <vector>

#include "dataserver/catalog/catalog_grants.h"
#include "dataserver/catalog/table_catalog.h"
#include "dataserver/store/backend.h"
#include "dataserver/store/site/site.h"
#include "engine/wire/dictionary_layout.h"
#include "engine/wire/dictionary_privileges.h"

namespace dataserver {

// One open database of the connection. The cached tables and rights stay
// while the catalog is unchanged: changes by other connections are seen
// through the database's data version, and a handler that changes the
// catalog through this handle calls forget_catalog.
// Whether a request keeps the snapshot its catalog check took: only a
// request that reads, and it lets go with SnapshotRelease.
enum class Snapshot { released, held };

class DatabaseHandle {
 public:
  explicit DatabaseHandle(std::unique_ptr<store::Connection> db);
  DatabaseHandle(const DatabaseHandle&) = delete;
  DatabaseHandle& operator=(const DatabaseHandle&) = delete;

  store::Connection* db() const { return db_.get(); }
  catalog::TableCache& tables() { return tables_; }

  // Forgets the cached catalog when another connection changed the file.
  // With the snapshot held, the request's reads that follow join the one
  // the question took (see store::Connection::data_version_held).
  void revalidate(Snapshot snapshot = Snapshot::released);
  void forget_catalog();

  // 0 when the user holds every right required on the object (on the
  // column when column is not 0), else the violation word; the user is
  // the connection's, the same for every call.
  brenvox::wire::ErrorWord missing_right(const std::string& user, brenvox::wire::ObjectKey object,
                                         std::uint16_t column, std::uint32_t required);
  // Whether the user holds every right on the object (an administrator, or
  // its owner); nothing when the catalog cannot be read.
  std::optional<bool> holds_every_right(const std::string& user, brenvox::wire::ObjectKey object);

  // Whether the user passed the read check of that kept translation under
  // the rights read now; a translation's tables and columns never change,
  // so it is checked once until the rights are read again.
  bool reads_allowed(const std::string& user, std::uint64_t kept) const;
  void allow_reads(const std::string& user, std::uint64_t kept);

 private:
  void forget_rights();
  bool read_rights_on(const std::string& user, brenvox::wire::ObjectKey object,
                      const catalog::ObjectOwnership** owner);

  std::unique_ptr<store::Connection> db_;
  // The database's data version, asked before every request, so that the
  // catalog is read again only when another connection wrote.
  std::int64_t seen_version_ = -1;
  catalog::TableCache tables_;
  // The user's rights and the objects' owners, each read in one step when
  // first needed, so that a table's first read costs no query per column.
  std::optional<catalog::UserRights> user_rights_;
  std::map<brenvox::wire::ObjectKey, catalog::ObjectOwnership> owners_;
  // Kept translations whose reads passed, dropped with the rights above.
  std::string reads_user_;
  std::unordered_set<std::uint64_t> reads_allowed_;
};

class ConnectionDatabases {
 public:
  explicit ConnectionDatabases(const store::Site& site) : site_(site) {}

  // The client opened the database of that number and name.
  void opened(std::uint32_t number, const std::string& name) { names_[number] = name; }
  // False when the client has no database of that number open.
  bool closed(std::uint32_t number) { return names_.erase(number) != 0; }
  // The name of an open database, or null.
  const std::string* name(std::uint32_t number) const;

  // The handle of the open database of that number, its catalog
  // revalidated; null when the client has not opened it or it does not
  // open.
  DatabaseHandle* handle(std::uint32_t number, Snapshot snapshot = Snapshot::released);
  // The handle of the database of that (valid) name, for the open request
  // itself; null when it does not open.
  DatabaseHandle* file(const std::string& name, Snapshot snapshot = Snapshot::released);

  // How long each handle's backend calls wait for a lock another
  // connection holds before they fail as locked; 0 fails at once.
  void set_lock_wait(std::uint32_t ms);

  // Ends the transaction each handle has joined, as the client's COMMIT or
  // ROLLBACK does; false with the backend's message when one fails (the
  // others still end).
  bool end_transactions(bool commit, std::string* error);

 private:
  const store::Site& site_;
  std::uint32_t lock_wait_ms_ = 0;
  std::map<std::uint32_t, std::string> names_;                    // open databases by number
  std::map<std::string, std::unique_ptr<DatabaseHandle>> files_;  // handles by database name
};

// Lets go of the snapshot a reading request holds when it goes.
class SnapshotRelease {
 public:
  explicit SnapshotRelease(store::Connection& db) : db_(db) {}
  ~SnapshotRelease() { db_.release_snapshot(); }
  SnapshotRelease(const SnapshotRelease&) = delete;
  SnapshotRelease& operator=(const SnapshotRelease&) = delete;

 private:
  store::Connection& db_;
};

// What the refusal of a violation names: the column for a column-level
// one, else the object.
std::string privilege_subject(DatabaseHandle& handle, brenvox::wire::ErrorWord violation,
                              brenvox::wire::ObjectKey object, std::uint16_t column);
// The violation word (the missing right's code in the high half) as an
// error reply that names its subject.
std::vector<std::uint8_t> privilege_error_reply(brenvox::wire::ErrorWord word, const std::string& subject);

// The refusal when the user lacks a required right on the object (on the
// column when column is not 0), as privilege_error_reply gives it.
std::optional<std::vector<std::uint8_t>> privilege_refusal(const std::string& user, DatabaseHandle& handle,
                                                           brenvox::wire::ObjectKey object, std::uint16_t column,
                                                           std::uint32_t required);

}  // namespace dataserver
