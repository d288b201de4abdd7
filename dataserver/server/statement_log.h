// The server's statement log: one line per dictionary request served, in
// "statements.log" of the data folder (mode 0600), for operators and tests.
#pragma once

#include <string>

namespace dataserver {

std::string statement_log_path(const std::string& data_dir);
// Appends the line; a log that cannot be written is skipped, the request goes on.
void append_statement_log(const std::string& data_dir, const std::string& line);

}  // namespace dataserver
