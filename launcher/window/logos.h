// The download center's pictures: the main program's logo, the sibling
// program's logo and the maker's mark on the right, drawn as vector pictures.
#pragma once

#include <memory>

#include "platform/forms/canvas.h"

namespace brenvox::gavrotti {

std::shared_ptr<const forms::Picture> main_program_logo();
std::shared_ptr<const forms::Picture> sibling_program_logo();
std::shared_ptr<const forms::Picture> maker_mark();

}  // namespace brenvox::gavrotti
