// Open SELECT statements and the prepared statements kept for reuse.
#include "dataserver/server/open_selects.h"

namespace dataserver {
namespace {

constexpr std::size_t kMaxIdleStatements = 32;

}  // namespace

OpenSelects::~OpenSelects() { open_.clear(); }

std::unique_ptr<store::Statement> OpenSelects::prepare(store::Connection* db, const std::string& sql,
                                                       std::string* error) {
  // The map is keyed by SQL text alone, so the connection is compared as well: the same text
  // prepared on another handle must not run here. In that case a new statement is prepared and the
  // idle one stays.
  if (auto it = idle_.find(sql); it != idle_.end() && &it->second->connection() == db) {
    spare_ = idle_.extract(it);
    return std::move(spare_.mapped());
  }
  auto s = db->prepare_kept(sql);
  if (!s->ok()) {
    *error = db->last_error();
    return nullptr;
  }
  return s;
}

void OpenSelects::give_back(std::unique_ptr<store::Statement> s) {
  if (!s) return;
  s->reset();
  // With an equal text already idle, or 32 statements kept, this one is destroyed on return.
  if (idle_.contains(s->sql()) || idle_.size() >= kMaxIdleStatements) return;
  if (spare_.empty()) {
    idle_.emplace(s->sql(), std::move(s));
    return;
  }
  // The node is outside the map, so its key can be rewritten. The insert cannot meet an equal key,
  // as checked above, and leaves spare_ empty.
  spare_.key() = s->sql();
  spare_.mapped() = std::move(s);
  idle_.insert(std::move(spare_));
}

std::uint32_t OpenSelects::keep(std::unique_ptr<OpenSelect> select) {
  if (open_.size() >= kMaxOpen) return 0;
  std::uint32_t id = next_id_++;
  if (id == 0) id = next_id_++;  // 0 means "no statement" on the wire
  open_[id] = std::move(select);
  return id;
}

OpenSelect* OpenSelects::find(std::uint32_t id) {
  const auto it = open_.find(id);
  return it == open_.end() ? nullptr : it->second.get();
}

void OpenSelects::release(std::uint32_t id) {
  const auto it = open_.find(id);
  if (it == open_.end()) return;
  // The statement is taken out first, or erasing the entry would destroy it before it could be
  // kept for reuse.
  std::unique_ptr<store::Statement> s = std::move(it->second->statement);
  open_.erase(it);
  give_back(std::move(s));
}

}  // namespace dataserver
