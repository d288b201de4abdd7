// Appending to the statement log.
#include "dataserver/server/statement_log.h"

#include <fcntl.h>
#include <unistd.h>

namespace dataserver {

std::string statement_log_path(const std::string& data_dir) { return data_dir + "/statements.log"; }

void append_statement_log(const std::string& data_dir, const std::string& line) {
  const int fd = ::open(statement_log_path(data_dir).c_str(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC | O_NOFOLLOW,
                        0600);
  if (fd < 0) return;
  const std::string text = line + "\n";
  // One write per line keeps lines of concurrent servers whole.
  [[maybe_unused]] const ssize_t written = ::write(fd, text.data(), text.size());
  ::close(fd);
}

}  // namespace dataserver
