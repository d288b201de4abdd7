#pragma once
// The check a JPEG file passes before its bytes go into a document: a PDF
// viewer decodes what the document holds, so a picture that does not decode
// here would make a broken page there.
#include <string_view>

namespace brenvox::pdf {

// True when the bytes hold one whole JPEG picture of at least one pixel
// that decodes to its end without an error or a warning (a truncated or
// corrupt stream gives a warning).
bool decodes_as_jpeg(std::string_view bytes);

}  // namespace brenvox::pdf
