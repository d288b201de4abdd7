// Opening and keeping a connection's database handles, and refusing a
// request without the rights.
#include "dataserver/server/database_access.h"

#include "dataserver/catalog/catalog_grants.h"
#include "dataserver/catalog/catalog_objects.h"
#include "dataserver/server/backend_codes.h"
#include "dataserver/server/reply_writer.h"
#include "engine/base/error_codes.h"

namespace dataserver {

namespace {
// Keeps one backend handle per database name and answers rights questions from what each handle
// has cached. A request reaches its handle through ConnectionDatabases, which opens the file on
// first use and revalidates the handle on each lookup, so the cached catalog is checked before the
// request relies on it. privilege_refusal then asks the handle for the missing right and turns a
// violation into a reply. Tables, rights, owners and passed read checks depend on the same
// catalog, so they are dropped together when it changes.
constexpr std::size_t kMaxReadsAllowed = 1024;
}  // namespace

DatabaseHandle::DatabaseHandle(std::unique_ptr<store::Connection> db) : db_(std::move(db)) {}

void DatabaseHandle::revalidate(Snapshot snapshot) {
  const std::int64_t version = snapshot == Snapshot::held ? db_->data_version_held() : db_->data_version();
  // A negative version never counts as unchanged, so the initial -1 leads to a full revalidation,
  // as does any later negative answer.
  if (version >= 0 && version == seen_version_) return;
  seen_version_ = version;
  tables_.revalidate(db_.get());
  // A new data version alone does not drop the rights; they go only when the table cache reports a
  // change.
  if (tables_.changed()) forget_rights();
}

void DatabaseHandle::forget_catalog() {
  tables_.clear();
  forget_rights();
}

// The passed read checks were decided under these rights and must not outlive them. The remembered
// user name may stay, since the emptied set allows nothing.
void DatabaseHandle::forget_rights() {
  user_rights_.reset();
  owners_.clear();
  reads_allowed_.clear();
}

bool DatabaseHandle::reads_allowed(const std::string& user, std::uint64_t kept) const {
  // Number 0 stands for no kept translation, so it never passes here and allow_reads never stores
  // it.
  return kept != 0 && user == reads_user_ && reads_allowed_.contains(kept);
}

void DatabaseHandle::allow_reads(const std::string& user, std::uint64_t kept) {
  if (kept == 0) return;
  // Translations dropped and kept anew leave numbers nothing asks for.
  if (user != reads_user_ || reads_allowed_.size() >= kMaxReadsAllowed) {
    // The whole set goes at the limit, not its oldest entry: with 1024 numbers held, the next call
    // leaves just its own. A dropped number only costs another check.
    reads_allowed_.clear();
    reads_user_ = user;
  }
  reads_allowed_.insert(kept);
}

// A catalog the backend could not read is asked again next time.
bool DatabaseHandle::read_rights_on(const std::string& user, brenvox::wire::ObjectKey object,
                                    const catalog::ObjectOwnership** owner) {
  // The rights are cached without the user's name, which is why one handle must serve a single
  // user.
  if (!user_rights_) {
    user_rights_ = catalog::read_user_rights(db_.get(), user);
    if (!user_rights_) return false;
  }
  auto found = owners_.find(object);
  if (found == owners_.end()) {
    const auto read = catalog::read_object_ownership(db_.get(), object);
    if (!read) return false;
    // Map entries stay in place when others are added, so the pointer handed out holds until
    // forget_rights clears the map.
    found = owners_.emplace(object, *read).first;
  }
  *owner = &found->second;
  return true;
}

brenvox::wire::ErrorWord DatabaseHandle::missing_right(const std::string& user, brenvox::wire::ObjectKey object,
                                                       std::uint16_t column, std::uint32_t required) {
  const catalog::ObjectOwnership* owner = nullptr;
  if (!read_rights_on(user, object, &owner)) {
    const brenvox::ErrorCode failed = backend_code::of(db_->last_error_kind());
    // The fallback code keeps the word from being 0, which privilege_refusal would take as
    // permission.
    return brenvox::wire::make_status_word(0, failed ? failed : brenvox::err::kResourcesUnavailable);
  }
  return catalog::user_privilege(*user_rights_, *owner, object, column, required);
}

std::optional<bool> DatabaseHandle::holds_every_right(const std::string& user, brenvox::wire::ObjectKey object) {
  const catalog::ObjectOwnership* owner = nullptr;
  // An unreadable catalog gives no value instead of false, so the caller can report the failure
  // rather than treat the user as lacking rights.
  if (!read_rights_on(user, object, &owner)) return std::nullopt;
  return catalog::holds_every_right(*user_rights_, *owner);
}

const std::string* ConnectionDatabases::name(std::uint32_t number) const {
  const auto it = names_.find(number);
  return it == names_.end() ? nullptr : &it->second;
}

DatabaseHandle* ConnectionDatabases::handle(std::uint32_t number, Snapshot snapshot) {
  const std::string* database = name(number);
  return database ? file(*database, snapshot) : nullptr;
}

DatabaseHandle* ConnectionDatabases::file(const std::string& database, Snapshot snapshot) {
  auto it = files_.find(database);
  if (it == files_.end()) {
    auto db = site_.open_database(database, store::Access::read_write, nullptr);
    if (!db) return nullptr;
    // set_lock_wait reaches only handles already open, so a new one takes the current wait here.
    db->set_lock_wait(lock_wait_ms_);
    it = files_.emplace(database, std::make_unique<DatabaseHandle>(std::move(db))).first;
  }
  it->second->revalidate(snapshot);
  return it->second.get();
}

void ConnectionDatabases::set_lock_wait(std::uint32_t ms) {
  if (ms == lock_wait_ms_) return;
  lock_wait_ms_ = ms;
  for (auto& [name, handle] : files_) handle->db()->set_lock_wait(ms);
}

bool ConnectionDatabases::end_transactions(bool commit, std::string* error) {
  bool ok = true;
  for (auto& [name, handle] : files_) {
    store::Connection* db = handle->db();
    // Databases the client's transaction never changed have nothing to end.
    if (!db->in_transaction()) continue;
    std::string message;
    const bool ended = commit ? db->commit(&message) : db->rollback(&message);
    if (!ended) {
      // Only the first failure's message is kept. If the first of two databases fails to commit
      // and the second succeeds, the result is false with the first one's message, and the second
      // stays committed.
      if (ok) *error = message.empty() ? "the transaction did not end" : message;
      ok = false;
      // A COMMIT that cannot finish must not leave its changes pending.
      if (commit) db->rollback(nullptr);
    }
    // Definitions the transaction made are undone with it, and what the
    // handle read of them with them.
    if (!commit || !ended) handle->forget_catalog();
  }
  return ok;
}

std::string privilege_subject(DatabaseHandle& handle, brenvox::wire::ErrorWord violation,
                              brenvox::wire::ObjectKey object, std::uint16_t column) {
  // A column violation whose column number is not in the table falls back to the table's name. An
  // object that is no relation is looked up by its ownership record, and the name is empty if that
  // gives nothing.
  if (const catalog::CatalogTable* table = handle.tables().find_relation(handle.db(), object)) {
    if (brenvox::wire::status_code(violation) == brenvox::err::kColumnPrivilegeViolation)
      for (const catalog::TableColumn& c : table->columns)
        if (c.number == column) return c.name;
    return table->name;
  }
  const auto named = catalog::object_owner(handle.db(), object);
  return named ? named->name : std::string();
}

std::vector<std::uint8_t> privilege_error_reply(brenvox::wire::ErrorWord word, const std::string& subject) {
  return error_detail_reply(0, brenvox::wire::status_code(word), brenvox::wire::status_high(word), subject, "");
}

std::optional<std::vector<std::uint8_t>> privilege_refusal(const std::string& user, DatabaseHandle& handle,
                                                           brenvox::wire::ObjectKey object, std::uint16_t column,
                                                           std::uint32_t required) {
  const brenvox::wire::ErrorWord word = handle.missing_right(user, object, column, required);
  // Only a word of 0 lets the request go on; a failed catalog read arrives as a nonzero word and
  // so refuses too.
  if (word == 0) return std::nullopt;
  // A catalog the backend could not read names nothing.
  const brenvox::ErrorCode code = brenvox::wire::status_code(word);
  if (code != brenvox::err::kObjectPrivilege && code != brenvox::err::kColumnPrivilegeViolation)
    return error_reply(code, brenvox::wire::status_high(word));
  return privilege_error_reply(word, privilege_subject(handle, word, object, column));
}

}  // namespace dataserver
