// What the engine knows of a table's dictionary entry: its keys and its
// columns. Composite columns (a key over several columns) sit in the column
// array from composite_base on and are named by numbers above 255.
#pragma once

#include <cstdint>
#include <vector>

namespace brenvox {

struct DictionaryColumn {
  std::int16_t number = 0;
  // Column numbers of the parts of a composite column; empty for a simple one.
  std::vector<std::int16_t> components;
};

enum : std::uint32_t { kKeyPrimary = 0, kKeyUnique = 1 };

struct TableKey {
  std::uint32_t kind = 0;
  std::uint32_t column = 0;  // above 255: composite column number
};

constexpr std::uint32_t kFirstCompositeColumn = 256;

struct TableDescriptor {
  std::vector<TableKey> keys;
  std::uint16_t composite_base = 0;  // index of the first composite column
  std::vector<DictionaryColumn> columns;
};

}  // namespace brenvox
