// Appending plans to the file BRENVOX_PLAN_DUMP names.
#include "engine/sql/plan_dump.h"

#include <cstdio>
#include <cstdlib>
#include <string>

#include "engine/sql/plan_text.h"

namespace brenvox::sql {

// Appends the statement's name, its plan and a blank line, opening and closing the file on each
// call; a null query is written as "all rows", and a failed open skips the dump silently.
void dump_plan_if_asked(const char* statement, const ExprHolder* query) {
  const char* path = std::getenv("BRENVOX_PLAN_DUMP");
  if (!path || !*path) return;
  std::FILE* file = std::fopen(path, "a");
  if (!file) return;
  const std::string text = std::string(statement) + "\n" + (query ? plan_text(*query) : std::string("all rows\n")) + "\n";
  std::fputs(text.c_str(), file);
  std::fclose(file);
}

}  // namespace brenvox::sql
