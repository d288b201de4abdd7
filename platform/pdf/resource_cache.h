#pragma once
// Files that documents made one after another in one process share: the
// font map with what it finds, and the JPEG pictures with the verdict of
// their check. Each is read when a document first asks for it; a picture is
// read again when its file has changed since.
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <utility>

#include "platform/pdf/font_map.h"

namespace brenvox::pdf {

class ResourceCache {
 public:
  // The map read from `map_file`; the messages of its malformed lines go
  // out once, when it is first read.
  const FontMap& font_map(const std::string& map_file, bool* first_read = nullptr);
  // The map's answer for the font, remembered per map file and name.
  std::optional<Type1Files> find_font(const std::string& map_file, const std::string& name);

  struct Picture {
    std::string bytes;
    bool decodes = false;  // one whole JPEG picture (see jpeg_check.h)
  };
  // The picture file's bytes and verdict; null when it is no regular file
  // or cannot be read.
  std::shared_ptr<const Picture> picture(const std::string& path);

 private:
  struct FileStamp {
    std::uint64_t device = 0, inode = 0;
    std::int64_t size = 0, modified_ns = 0, changed_ns = 0;
    bool operator==(const FileStamp&) const = default;
  };
  struct KnownPicture {
    FileStamp stamp;
    std::shared_ptr<const Picture> picture;
  };

  std::map<std::string, std::unique_ptr<FontMap>> maps_;
  std::map<std::pair<std::string, std::string>, std::optional<Type1Files>> fonts_;
  std::map<std::string, KnownPicture> pictures_;
};

}  // namespace brenvox::pdf
