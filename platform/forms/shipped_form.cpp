// Reads each shipped form once (see shipped_form.h). The bytes' address
// tells the forms apart, as file names of different libraries may meet.
#include "platform/forms/shipped_form.h"

#include <map>
#include <mutex>
#include <string>

namespace brenvox::forms {

const FormDefinition& shipped_definition(const ShippedForm& form) {
  static std::mutex guard;
  static std::map<const unsigned char*, FormDefinition> read;
  std::lock_guard lock(guard);
  if (auto at = read.find(form.bytes); at != read.end()) return at->second;
  const std::string_view text(reinterpret_cast<const char*>(form.bytes), form.size - 1);
  return read.emplace(form.bytes, FormDefinition::parse(text, std::string(form.file_name), standard_control_kinds()))
      .first->second;
}

}  // namespace brenvox::forms
