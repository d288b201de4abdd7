// A store file held in memory, for tests of the byte format.
#pragma once

#include <cstring>
#include <vector>

#include "engine/envstore/store_image.h"

namespace brenvox::envstore {

class MemoryIo : public StoreIo {
 public:
  std::vector<std::uint8_t> bytes;
  std::size_t pos = 0;

  int seek(std::uint32_t p) override {
    pos = p;
    return 0;
  }
  int read(void* buf, std::size_t n) override {
    if (pos + n > bytes.size()) return 25;
    std::memcpy(buf, bytes.data() + pos, n);
    pos += n;
    return 0;
  }
  int write(const void* buf, std::size_t n) override {
    if (pos + n > bytes.size()) bytes.resize(pos + n);
    std::memcpy(bytes.data() + pos, buf, n);
    pos += n;
    return 0;
  }
};

}  // namespace brenvox::envstore
