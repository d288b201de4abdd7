#pragma once
// Small JPEG files for tests, written with libjpeg (not with the PDF library).
#include <string>

namespace brenvox::testing {

// A uniformly gray picture, `gray` 0 black to 255 white.
void write_jpeg(const std::string& path, int width, int height, int gray);

}  // namespace brenvox::testing
