// A session's open local files: ten slots, each empty or holding a file.
// A DAL file handle is the slot number. The files close with the slots.
#pragma once

#include <memory>

#include "engine/localfiles/buffered_file.h"

namespace brenvox {

constexpr int kLocalFileSlots = 10;

struct LocalFileSlots {
  std::unique_ptr<BufferedFile> slot[kLocalFileSlots];

  // The file of handle h, or null when h is out of range or empty.
  BufferedFile* at(long h) const {
    return h >= 0 && h < kLocalFileSlots ? slot[h].get() : nullptr;
  }
  // The first empty slot, or -1.
  int first_free() const {
    for (int i = 0; i < kLocalFileSlots; ++i)
      if (!slot[i]) return i;
    return -1;
  }
};

}  // namespace brenvox
