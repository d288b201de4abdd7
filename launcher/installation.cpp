// Replacing the program file and keeping the installed version's record.
#include "launcher/installation.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "launcher/pending_file.h"
#include "launcher/sha256.h"

namespace brenvox::gavrotti {
namespace {

constexpr const char* kVersionSuffix = ".version";
constexpr std::size_t kCopyBufferBytes = 64 * 1024;
constexpr std::size_t kMaxVersionRecordBytes = 64;

std::string version_record(const std::string& program_file) { return program_file + kVersionSuffix; }

}  // namespace

bool replace_program_file(const std::string& download, const std::string& program_file,
                          const ManifestEntry& expected, std::string* reason) {
  if (is_symbolic_link(program_file)) {
    *reason = program_file + " is a symbolic link";
    return false;
  }
  int source = ::open(download.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
  if (source < 0) {
    *reason = "cannot read " + download + ": " + std::strerror(errno);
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
      *reason = "cannot copy " + download + " to " + program_file;
      copied = false;
      break;
    }
    digest.update(buffer, static_cast<std::size_t>(count));
    size += static_cast<std::uint64_t>(count);
  }
  ::close(source);
  if (!copied) return false;
  // The download folder may have changed since the download was checked.
  if (size != expected.size || digest.finish() != expected.sha256) {
    *reason = download + " no longer matches the manifest";
    return false;
  }
  return copy.commit(kProgramFileMode, reason);
}

std::optional<Version> read_installed_version(const std::string& program_file) {
  int fd = ::open(version_record(program_file).c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
  if (fd < 0) return std::nullopt;
  char text[kMaxVersionRecordBytes];
  ssize_t count = ::read(fd, text, sizeof text);
  ::close(fd);
  if (count <= 0) return std::nullopt;
  std::string_view record(text, static_cast<std::size_t>(count));
  if (record.ends_with('\n')) record.remove_suffix(1);
  return parse_version(record);
}

bool write_installed_version(const std::string& program_file, const Version& version,
                             std::string* reason) {
  PendingFile record;
  std::string text = version.to_string() + "\n";
  if (!record.create(version_record(program_file), reason)) return false;
  if (!record.write(text.data(), text.size())) {
    *reason = "cannot write " + version_record(program_file);
    return false;
  }
  return record.commit(kPrivateDataMode, reason);
}

}  // namespace brenvox::gavrotti
