// Replacing the program file and keeping the installed version's record.
#include "launcher/installation.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "launcher/pending_file.h"
#include "launcher/sha256.h"
#include "launcher/system_error_text.h"

namespace brenvox::gavrotti {
namespace {

// Decides whether a folder can be worked in, swaps the program file for a checked copy of a
// download, and keeps the installed version in a small record beside the program. Both writers go
// through PendingFile, so a target changes only by a rename at the end and an early return leaves
// it as it was. The functions share no state but the program file's path, from which
// version_record derives the record's path. Failures come back as Italian text.
constexpr const char* kVersionSuffix = ".version";
constexpr std::size_t kCopyBufferBytes = 64 * 1024;
constexpr std::size_t kMaxVersionRecordBytes = 64;

std::string version_record(const std::string& program_file) { return program_file + kVersionSuffix; }

// What is not normal in an absolute path's spelling, or null.
std::optional<std::string> spelling_fault(std::string_view path) {
  // A backslash is legal in a Linux file name, so nothing later would stop it; it has to be
  // refused here.
  if (path.find('\\') != std::string_view::npos) return "contiene \"\\\"";
  if (path.size() > 1 && path.back() == '/') return "finisce con \"/\"";
  std::size_t start = 1;
  // Walks the parts between slashes, starting after the leading one. In "/opt/../x" the part "opt"
  // passes, start becomes 5 and the part ".." is refused. The root "/" gives one empty part, which
  // the size test lets through.
  while (start <= path.size()) {
    std::size_t end = path.find('/', start);
    if (end == std::string_view::npos) end = path.size();
    const std::string_view part = path.substr(start, end - start);
    if (part.empty() && path.size() > 1) return "contiene \"//\"";
    if (part == ".") return "contiene \".\"";
    if (part == "..") return "risale con \"..\"";
    start = end + 1;
  }
  return std::nullopt;
}

}  // namespace

std::optional<std::string> install_folder_refusal(std::string_view folder) {
  const std::string named = "la cartella di installazione \"" + std::string(folder) + "\" ";
  if (!folder.starts_with('/')) return named + "non \xE8 un percorso assoluto";
  // The spelling is judged before the disk is touched, so the answer does not depend on what
  // exists there.
  if (auto fault = spelling_fault(folder)) return named + "non \xE8 un percorso normalizzato: " + *fault;
  struct stat info {};
  const std::string path(folder);
  if (::stat(path.c_str(), &info) != 0) return named + "non \xE8 raggiungibile: " + system_error_text(errno);
  if (!S_ISDIR(info.st_mode)) return named + "non \xE8 una cartella";
  // Creating and renaming files in a folder needs search permission as well as write permission,
  // hence both bits.
  if (::access(path.c_str(), W_OK | X_OK) != 0) return named + "non \xE8 scrivibile: " + system_error_text(errno);
  return std::nullopt;
}

bool replace_program_file(const std::string& download, const std::string& program_file,
                          const ManifestEntry& expected, std::string* reason) {
  // A rename would replace the link itself and leave the file it points to unchanged, so a linked
  // program is refused.
  if (is_symbolic_link(program_file)) {
    *reason = program_file + " \xE8 un collegamento simbolico";
    return false;
  }
  int source = ::open(download.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
  if (source < 0) {
    *reason = "impossibile leggere " + download + ": " + system_error_text(errno);
    return false;
  }
  PendingFile copy;
  bool copied = copy.create(program_file, reason);
  Sha256 digest;
  std::uint64_t size = 0;
  char buffer[kCopyBufferBytes];
  while (copied) {
    ssize_t count = ::read(source, buffer, sizeof buffer);
    if (count < 0 && errno == EINTR) continue;
    if (count == 0) break;
    if (count < 0 || !copy.write(buffer, static_cast<std::size_t>(count))) {
      *reason = "impossibile copiare " + download + " in " + program_file;
      copied = false;
      break;
    }
    // The digest covers the very bytes handed to copy.write, so a download that changes during the
    // copy cannot pass with content other than what was written.
    digest.update(buffer, static_cast<std::size_t>(count));
    size += static_cast<std::uint64_t>(count);
  }
  ::close(source);
  // From here on a return without commit lets copy's destructor remove the temporary file.
  if (!copied) return false;
  // The download folder may have changed since the download was checked.
  if (size != expected.size || digest.finish() != expected.sha256) {
    *reason = download + " non corrisponde pi\xF9 all'elenco del sito";
    return false;
  }
  return copy.commit(kProgramFileMode, reason);
}

bool read_installed_version(const std::string& program_file, std::optional<Version>* version,
                            std::string* reason) {
  version->reset();
  const std::string record = version_record(program_file);
  struct stat info {};
  if (::lstat(record.c_str(), &info) != 0) {
    if (errno != ENOENT) {
      *reason = "impossibile raggiungere " + record + ": " + system_error_text(errno);
      return false;
    }
    // Without its record an installed program's version is unknown, and an
    // older signed one could take its place.
    if (::lstat(program_file.c_str(), &info) == 0 || errno != ENOENT) {
      *reason = "manca " + record + ", la versione installata non \xE8 nota";
      return false;
    }
    // Neither file exists: success with version still null, which marks a fresh installation.
    return true;
  }
  if (!S_ISREG(info.st_mode)) {
    *reason = record + (S_ISLNK(info.st_mode) ? " \xE8 un collegamento simbolico" : " non \xE8 un file");
    return false;
  }
  int fd = ::open(record.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
  if (fd < 0) {
    *reason = "impossibile leggere " + record + ": " + system_error_text(errno);
    return false;
  }
  char text[kMaxVersionRecordBytes];
  ssize_t count = ::read(fd, text, sizeof text);
  ::close(fd);
  // A failed read counts as empty text. One line feed, the one write_installed_version adds, is
  // cut before parsing.
  std::string_view read(text, count > 0 ? static_cast<std::size_t>(count) : 0);
  if (read.ends_with('\n')) read.remove_suffix(1);
  *version = parse_version(read);
  if (!*version) {
    *reason = record + " non contiene una versione";
    return false;
  }
  return true;
}

bool write_installed_version(const std::string& program_file, const Version& version,
                             std::string* reason) {
  PendingFile record;
  std::string text = version.to_string() + "\n";
  if (!record.create(version_record(program_file), reason)) return false;
  if (!record.write(text.data(), text.size())) {
    *reason = "impossibile scrivere " + version_record(program_file);
    return false;
  }
  return record.commit(kPrivateDataMode, reason);
}

}  // namespace brenvox::gavrotti
