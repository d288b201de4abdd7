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

const ShippedForm& find_shipped_form(std::span<const NamedShippedForm> forms, std::string_view form_name) {
  for (const NamedShippedForm& named : forms) {
    if (named.form_name == form_name) return named.form;
  }
  throw DefinitionError(std::string(form_name), 0, "the program ships no such form");
}

}  // namespace brenvox::forms
