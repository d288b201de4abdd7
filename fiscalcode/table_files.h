// The files that the program writes for itself: the municipality table file
// "nerbal.cod" (and any other resource it extracts). They go into a private
// folder made for this run (mode 0700) under the system's temporary folder,
// or under the program's own folder when no temporary one can be made, and
// are removed with the folder when the object goes. A fixed name in the
// shared temporary folder could be made or linked beforehand by another
// user. No operation reports a failure: a file that was not written shows
// up later as a missing file.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace brenvox::nerbal {

inline constexpr std::string_view kTableFileName = "nerbal.cod";

class TableFiles {
 public:
  // temp_base: where the private folder is made; empty for $TMPDIR (else
  // /tmp). program_folder: the fallback; empty for the executable's folder.
  explicit TableFiles(std::string temp_base = {}, std::string program_folder = {});
  ~TableFiles();
  TableFiles(const TableFiles&) = delete;
  TableFiles& operator=(const TableFiles&) = delete;

  // The private folder's path ending with "/"; made on first use. Empty
  // when no folder could be made.
  const std::string& TempFolder();
  static bool FileExists(const std::string& path);
  // Writes the bytes of the HTML-type resource with that number to the file
  // of that name in the private folder.
  void ExtractResource(std::string_view file_name, int number);
  void DeleteTableFile();
  // Empty when there is no folder.
  std::string TablePath();

 private:
  std::string temp_base_;
  std::string program_folder_;
  std::string folder_;
  bool tried_ = false;
  std::vector<std::string> written_;
};

}  // namespace brenvox::nerbal
