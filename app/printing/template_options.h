// The options a document template sets for its print: items of the
// template that begin with "EP" carry up to six values separated by "|".
// The template is read the way a comma-separated list is read: an item ends
// at a comma or at the end of a line, leading blanks are skipped, and an
// item in double quotes keeps its commas.
#pragma once

#include <string_view>

#include "app/printing/document_header.h"

namespace tavrel::printing {

// The options of the template text `text`, all 0 without an "EP" item.
// Every "EP" item starts again at the first value, so a later one
// overwrites what an earlier one set as far as it reaches. A value is the
// leading number of its text at the nearest whole number (ties to even),
// kept within the 16-bit range; values past the sixth are ignored.
TemplateOptions ReadTemplateOptions(std::string_view text);

}  // namespace tavrel::printing
