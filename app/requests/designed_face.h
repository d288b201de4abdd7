// The mask's designed face: the eight input rows as the design places and
// captions them, with no change. The jobs without a layout of their own
// show it.
#pragma once

#include <vector>

#include "app/requests/mask_layout.h"

namespace tavrel::requests {

inline std::vector<ShownControl> designed_face() {
  std::vector<ShownControl> face;
  for (int row : {0, 1, 2, 3, 4, 5, 6}) face.push_back({.control = label(row)});
  face.push_back({.control = label(10)});
  for (int row = 0; row <= 7; ++row) face.push_back({.control = field(row)});
  return face;
}

}  // namespace tavrel::requests
