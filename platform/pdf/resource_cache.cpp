#include "platform/pdf/resource_cache.h"

#include <sys/stat.h>

#include "platform/os/regular_file.h"
#include "platform/pdf/jpeg_check.h"

namespace brenvox::pdf {

const FontMap& ResourceCache::font_map(const std::string& map_file, bool* first_read) {
  auto& map = maps_[map_file];
  if (first_read) *first_read = !map;
  if (!map) map = std::make_unique<FontMap>(map_file);
  return *map;
}

std::optional<Type1Files> ResourceCache::find_font(const std::string& map_file, const std::string& name) {
  auto key = std::make_pair(map_file, name);
  if (auto it = fonts_.find(key); it != fonts_.end()) return it->second;
  auto found = font_map(map_file).find(name);
  fonts_.emplace(std::move(key), found);
  return found;
}

std::shared_ptr<const ResourceCache::Picture> ResourceCache::picture(const std::string& path) {
  // The stamp is taken before the read: a file changed during or after it
  // shows another stamp (its change time moves), so it is read again.
  struct stat st {};
  const auto stamp_of = [&st] {
    return FileStamp{static_cast<std::uint64_t>(st.st_dev), static_cast<std::uint64_t>(st.st_ino),
                     static_cast<std::int64_t>(st.st_size),
                     static_cast<std::int64_t>(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec,
                     static_cast<std::int64_t>(st.st_ctim.tv_sec) * 1000000000 + st.st_ctim.tv_nsec};
  };
  if (::stat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) {
    pictures_.erase(path);
    return nullptr;
  }
  if (auto it = pictures_.find(path); it != pictures_.end() && it->second.stamp == stamp_of())
    return it->second.picture;
  auto file = os::read_regular_file(path);
  if (!file) {
    pictures_.erase(path);
    return nullptr;
  }
  auto made = std::make_shared<Picture>();
  made->decodes = decodes_as_jpeg(file->bytes);
  made->bytes = std::move(file->bytes);
  // Kept only when the file read is the one stamped, unchanged in size.
  if (file->device == stamp_of().device && file->inode == stamp_of().inode &&
      static_cast<std::int64_t>(made->bytes.size()) == st.st_size)
    pictures_[path] = KnownPicture{stamp_of(), made};
  else
    pictures_.erase(path);
  return made;
}

}  // namespace brenvox::pdf
