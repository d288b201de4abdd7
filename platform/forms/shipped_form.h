// Form definitions that ship inside a program: the bytes embed_file makes
// from a .form file, read and checked once on first use.
#pragma once

#include <cstddef>
#include <span>
#include <string_view>

#include "platform/forms/form_definition.h"

namespace brenvox::forms {

// Declares the bytes that embed_file makes from a .form file under the
// name `symbol` (NUL included): symbol[] and symbol_size. Used in the
// namespace embed_file was given.
#define BRENVOX_SHIPPED_FORM_BYTES(symbol) \
  extern const unsigned char symbol[];     \
  extern const std::size_t symbol##_size;

struct ShippedForm {
  std::string_view file_name;  // names the text in errors
  const unsigned char* bytes;
  std::size_t size;  // the closing NUL included
};

// A shipped form by the name its definition gives it (its "form" line), as
// the registry that ship_forms generates for a folder lists them.
struct NamedShippedForm {
  std::string_view form_name;
  ShippedForm form;
};

// The one of `forms` named `form_name`; throws DefinitionError for none.
const ShippedForm& find_shipped_form(std::span<const NamedShippedForm> forms, std::string_view form_name);

// The definition with the standard control kinds, the same object on every
// call; throws DefinitionError for a bad one.
const FormDefinition& shipped_definition(const ShippedForm& form);

}  // namespace brenvox::forms
