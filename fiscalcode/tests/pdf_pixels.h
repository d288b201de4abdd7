// Reading a printed PDF's first page back as pixels with pdftoppm
// (poppler-utils), to see which colours reached the paper.
#pragma once

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "platform/forms/geometry.h"

namespace brenvox::nerbal::testing {

// The page's pixels at `dpi`, row by row; empty when it cannot be read.
inline std::vector<forms::Rgb> pdf_pixels(const std::string& pdf, int dpi) {
  const std::string prefix = pdf + ".page";
  const std::string command =
      "pdftoppm -r " + std::to_string(dpi) + " -singlefile -f 1 -l 1 '" + pdf + "' '" + prefix + "'";
  std::vector<forms::Rgb> pixels;
  if (std::system(command.c_str()) != 0) return pixels;
  std::ifstream in(prefix + ".ppm", std::ios::binary);
  std::string magic;
  int width = 0, height = 0, maximum = 0;
  in >> magic >> width >> height >> maximum;
  in.get();
  if (magic != "P6" || maximum != 255 || width <= 0 || height <= 0) return pixels;
  std::vector<unsigned char> bytes(std::size_t(width) * std::size_t(height) * 3);
  in.read(reinterpret_cast<char*>(bytes.data()), std::streamsize(bytes.size()));
  for (std::size_t i = 0; i + 2 < bytes.size(); i += 3) pixels.push_back({bytes[i], bytes[i + 1], bytes[i + 2]});
  std::remove((prefix + ".ppm").c_str());
  return pixels;
}

}  // namespace brenvox::nerbal::testing
