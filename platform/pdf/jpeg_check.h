#pragma once
// The check a JPEG file passes before its bytes go into a document: a PDF
// viewer decodes what the document holds, so a picture that does not decode
// here would make a broken page there.
#include <optional>
#include <string_view>

namespace brenvox::pdf {

struct PixelSize {
  int width = 0;
  int height = 0;
};

// The picture's size when the bytes hold one whole JPEG picture of at least
// one pixel that decodes to its end without an error or a warning (a
// truncated or corrupt stream gives a warning); nothing otherwise.
std::optional<PixelSize> decoded_jpeg_size(std::string_view bytes);

}  // namespace brenvox::pdf
