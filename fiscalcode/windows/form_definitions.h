// The definitions of the program's windows (the *.form files beside their
// C++), which ship inside the executable, and the pictures they name.
#pragma once

#include <string_view>

#include "platform/forms/form_definition.h"

namespace brenvox::nerbal {

// The definition in the shipped file of that name, read and checked on first
// use; throws forms::DefinitionError for a bad or unknown one.
const forms::FormDefinition& NerbalFormDefinition(std::string_view file_name);

// "card", "program": the bitmaps the definitions show.
forms::PictureSource NerbalPictures();

}  // namespace brenvox::nerbal
