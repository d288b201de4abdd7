#include "platform/clipboard/file_clipboard.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>

#include "platform/os/whole_files.h"

namespace brenvox {

namespace {

std::string folder_of(const std::string& path) {
  auto slash = path.find_last_of('/');
  if (slash == std::string::npos) return ".";
  return slash == 0 ? "/" : path.substr(0, slash);
}

// A folder of this user only; made when missing.
bool private_folder(const std::string& dir) {
  if (::mkdir(dir.c_str(), 0700) != 0 && errno != EEXIST) return false;
  struct stat st {};
  if (::lstat(dir.c_str(), &st) != 0) return false;
  return S_ISDIR(st.st_mode) && st.st_uid == ::geteuid() && (st.st_mode & 077) == 0;
}

}  // namespace

std::optional<std::string> FileClipboard::get_text() {
  if (path_.empty()) return std::nullopt;
  int fd = ::open(path_.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return std::nullopt;
  std::string text;
  os::read_all(fd, text);  // a read error keeps what was read
  ::close(fd);
  return text;
}

bool FileClipboard::set_text(std::string_view text) {
  if (path_.empty()) return false;
  // Written beside the file and renamed over it, so that a reader sees the
  // old text or the new one, never a part.
  std::string temp = folder_of(path_) + "/.clipboard-XXXXXX";
  int fd = ::mkostemp(temp.data(), O_CLOEXEC);  // mode 0600
  if (fd < 0) return false;
  bool ok = os::write_all(fd, text);
  ok = (::close(fd) == 0) && ok;
  if (ok && ::rename(temp.c_str(), path_.c_str()) == 0) return true;
  ::unlink(temp.c_str());
  return false;
}

bool FileClipboard::clear() {
  if (path_.empty()) return false;
  return ::unlink(path_.c_str()) == 0 || errno == ENOENT;
}

std::string default_clipboard_path() {
  if (const char* file = std::getenv("BRENVOX_CLIPBOARD_FILE"); file && *file) return file;
  const char* base = std::getenv("XDG_RUNTIME_DIR");
  if (!base || !*base) base = std::getenv("TMPDIR");
  if (!base || !*base) base = "/tmp";
  std::string dir = std::string(base) + "/brenvox-" + std::to_string(::geteuid());
  if (!private_folder(dir)) return {};
  return dir + "/clipboard";
}

std::unique_ptr<Clipboard> make_headless_clipboard() {
  return std::make_unique<FileClipboard>(default_clipboard_path());
}

}  // namespace brenvox
