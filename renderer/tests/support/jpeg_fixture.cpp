/*
 * Encodes a single-channel JPEG of one constant gray level with libjpeg, handing over the same
 * one-row buffer for each scanline.
 */
#include "renderer/tests/support/jpeg_fixture.h"

#include <cstdio>
#include <jpeglib.h>
#include <stdexcept>
#include <vector>

namespace brenvox::testing {

void write_jpeg(const std::string& path, int width, int height, int gray) {
  FILE* file = std::fopen(path.c_str(), "wb");
  if (!file) throw std::runtime_error("cannot write " + path);
  jpeg_compress_struct info{};
  jpeg_error_mgr errors{};
  info.err = jpeg_std_error(&errors);
  jpeg_create_compress(&info);
  jpeg_stdio_dest(&info, file);
  info.image_width = static_cast<JDIMENSION>(width);
  info.image_height = static_cast<JDIMENSION>(height);
  info.input_components = 1;
  info.in_color_space = JCS_GRAYSCALE;
  // The defaults depend on in_color_space, so it must be set before this call, and the quality
  // after it, or the defaults would replace it.
  jpeg_set_defaults(&info);
  jpeg_set_quality(&info, 95, TRUE);
  jpeg_start_compress(&info, TRUE);
  std::vector<JSAMPLE> row(static_cast<size_t>(width), static_cast<JSAMPLE>(gray));
  // jpeg_write_scanlines advances next_scanline itself; a height of 3 gives three passes.
  while (info.next_scanline < info.image_height) {
    JSAMPROW rows[] = {row.data()};
    jpeg_write_scanlines(&info, rows, 1);
  }
  jpeg_finish_compress(&info);
  jpeg_destroy_compress(&info);
  std::fclose(file);
}

}  // namespace brenvox::testing
