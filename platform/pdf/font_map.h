#pragma once
// Where the metrics and outline files of a Type 1 font that is not built in live.
//
// The font map file lists one font a line: the font name, then the metrics
// (.afm) file and the outline (.pfb/.pfa) file, separated by blanks or tabs.
// Empty lines and lines starting with "#" are skipped. Relative file names are
// taken from the font map's folder. A font not listed is looked for by its name
// as NAME.afm and NAME.pfb in that folder.
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace brenvox::pdf {

struct Type1Files {
  std::string metrics;
  std::string outline;
};

class FontMap {
 public:
  // Reads the map; a missing file gives a map with no entries.
  explicit FontMap(const std::string& map_file);

  std::optional<Type1Files> find(const std::string& font_name) const;

  // Lines of the map that could not be read, for the caller's messages.
  const std::vector<std::string>& malformed_lines() const { return malformed_; }

 private:
  std::string folder_;
  std::map<std::string, Type1Files> entries_;
  std::vector<std::string> malformed_;
};

}  // namespace brenvox::pdf
