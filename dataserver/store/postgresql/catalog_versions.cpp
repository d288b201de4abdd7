// The process's catalog versions, one per database while a connection holds it.
#include "dataserver/store/postgresql/catalog_versions.h"

#include <map>
#include <mutex>

namespace dataserver::postgresql {

std::shared_ptr<CatalogVersion> shared_catalog_version(const std::string& conninfo, std::string_view schema) {
  static std::mutex guard;
  static std::map<std::string, std::weak_ptr<CatalogVersion>> versions;
  // A conninfo holds no zero byte, so the key cannot be met by another pair.
  std::string key = conninfo;
  key += '\0';
  key += schema;
  const std::lock_guard lock(guard);
  std::weak_ptr<CatalogVersion>& slot = versions[key];
  if (auto version = slot.lock()) return version;
  // Entries of databases nobody holds any more go with the next new one.
  std::erase_if(versions, [](const auto& entry) { return entry.second.expired(); });
  auto version = std::make_shared<CatalogVersion>(0);
  versions[key] = version;
  return version;
}

}  // namespace dataserver::postgresql
