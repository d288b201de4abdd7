/*
 * Parses the map file once, in the constructor, into a table from font name to file pair. A lookup
 * asks that table first and only then probes the map's folder. Listed pairs are returned without a
 * look at the disk, while probed ones must both exist as regular files.
 */
#include "platform/pdf/font_map.h"

#include <sstream>

#include "platform/os/regular_file.h"

namespace brenvox::pdf {

FontMap::FontMap(const std::string& map_file) {
  auto slash = map_file.rfind('/');
  // The slash is kept so that joining is plain concatenation: "fonts/a.lst" gives "fonts/".
  // Without a slash, names stay relative to the working directory.
  folder_ = slash == std::string::npos ? std::string() : map_file.substr(0, slash + 1);
  auto file = os::read_regular_file(map_file);
  std::istringstream in(file ? file->bytes : std::string());
  std::string line;
  while (std::getline(in, line)) {
    // The word stream would skip a '\r' as a blank anyway; dropping it here keeps it out of the
    // malformed lines.
    if (!line.empty() && line.back() == '\r') line.pop_back();
    std::istringstream words(line);
    std::string name, metrics, outline, extra;
    if (!(words >> name) || name[0] == '#') continue;
    if (!(words >> metrics >> outline) || (words >> extra)) {
      malformed_.push_back(line);
      continue;
    }
    auto place = [this](const std::string& file) { return file[0] == '/' ? file : folder_ + file; };
    // emplace does not overwrite, so the first line for a name wins.
    entries_.emplace(name, Type1Files{place(metrics), place(outline)});
  }
}

std::optional<Type1Files> FontMap::find(const std::string& font_name) const {
  if (auto it = entries_.find(font_name); it != entries_.end()) return it->second;
  // A name only picks files in the map's own folder, never a path elsewhere.
  if (font_name.empty() || font_name[0] == '.' ||
      font_name.find_first_of("/\\ ") != std::string::npos)
    return std::nullopt;
  Type1Files files{folder_ + font_name + ".afm", folder_ + font_name + ".pfb"};
  if (os::is_regular_file(files.metrics) && os::is_regular_file(files.outline)) return files;
  return std::nullopt;
}

}  // namespace brenvox::pdf
