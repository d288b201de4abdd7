/*
 * Keeps the program's extracted files in one private folder that is made on first need.
 * ExtractResource asks TempFolder for the folder, writes the resource there and records the path
 * in written_; the destructor works from that record. An empty folder_ means that no folder
 * exists, and the operations then do nothing or return an empty path.
 */
#include "fiscalcode/table_files.h"

#include <fcntl.h>
#include <limits.h>
#include <stdlib.h>
#include <unistd.h>

#include <algorithm>

#include "fiscalcode/resources.h"
#include "platform/os/whole_files.h"

namespace brenvox::nerbal {

namespace {

std::string executable_folder() {
  char path[PATH_MAX];
  ssize_t n = ::readlink("/proc/self/exe", path, sizeof path - 1);
  if (n <= 0) return {};
  // readlink adds no terminating NUL, so the string is built from the returned length.
  std::string exe(path, std::size_t(n));
  auto slash = exe.find_last_of('/');
  return slash == std::string::npos ? std::string() : exe.substr(0, slash);
}

std::string make_private_folder(const std::string& base) {
  if (base.empty()) return {};
  std::string templ = base;
  if (templ.back() != '/') templ += '/';
  templ += "nerbal-XXXXXX";
  // mkdtemp replaces the X's in place, so templ holds the real folder name afterwards.
  if (!::mkdtemp(templ.data())) return {};  // mode 0700
  return templ + '/';
}

}  // namespace

TableFiles::TableFiles(std::string temp_base, std::string program_folder)
    : temp_base_(std::move(temp_base)), program_folder_(std::move(program_folder)) {}

TableFiles::~TableFiles() {
  // The files go first because rmdir removes only an empty folder.
  for (const std::string& path : written_) ::unlink(path.c_str());
  if (!folder_.empty()) ::rmdir(folder_.c_str());
}

const std::string& TableFiles::TempFolder() {
  if (!tried_) {
    // Set before the attempts, so a failure is remembered too: later calls return the empty path
    // without trying again.
    tried_ = true;
    std::string base = temp_base_;
    if (base.empty()) {
      const char* tmpdir = std::getenv("TMPDIR");
      base = tmpdir && *tmpdir ? tmpdir : "/tmp";
    }
    folder_ = make_private_folder(base);
    if (folder_.empty()) {
      folder_ = make_private_folder(program_folder_.empty() ? executable_folder() : program_folder_);
    }
  }
  return folder_;
}

bool TableFiles::FileExists(const std::string& path) {
  int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return false;
  ::close(fd);
  return true;
}

void TableFiles::ExtractResource(std::string_view file_name, int number) {
  // Only a plain name: the file must stay inside the private folder.
  if (file_name.empty() || file_name.find('/') != std::string_view::npos || file_name == "." ||
      file_name == "..") {
    return;
  }
  const std::string& folder = TempFolder();
  if (folder.empty()) return;
  std::string path = folder + std::string(file_name);
  int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_NOFOLLOW | O_CLOEXEC, 0600);
  if (fd < 0) return;
  // Recorded as soon as the file is open, and once per path even if it is extracted again.
  if (std::find(written_.begin(), written_.end(), path) == written_.end()) written_.push_back(path);
  bool ok = os::write_all(fd, HtmlResource(number));
  // close runs whether or not the write succeeded, and may itself report a write error. Either
  // failure removes the partial file.
  if (::close(fd) != 0 || !ok) ::unlink(path.c_str());
}

std::string TableFiles::TablePath() {
  const std::string& folder = TempFolder();
  return folder.empty() ? std::string() : folder + std::string(kTableFileName);
}

void TableFiles::DeleteTableFile() {
  // Tests folder_ rather than calling TempFolder, so a delete does not create a folder.
  if (folder_.empty()) return;
  ::unlink(TablePath().c_str());
}

}  // namespace brenvox::nerbal
