// Collating sequences as backend collations or as sort keys.
#include "dataserver/query/collating_sequences.h"

#include <algorithm>
#include <array>
#include <string_view>
#include <vector>

#include "dataserver/catalog/variable_catalog.h"
#include "platform/msgbox/terminal_text.h"

namespace dataserver::query {
namespace {

constexpr std::size_t kRanksAt = 256;
constexpr std::string_view kReplacement = "\xEF\xBF\xBD";  // U+FFFD

// Texts are stored as UTF-8 and weighed as the system's own characters.
int compare(const std::vector<std::uint8_t>& table, std::string_view a, std::string_view b) {
  const std::string x = brenvox::terminal_input_to_cp1252(a);
  const std::string y = brenvox::terminal_input_to_cp1252(b);
  for (std::size_t offset : {std::size_t{0}, kRanksAt}) {
    const std::size_t n = std::min(x.size(), y.size());
    for (std::size_t i = 0; i < n; ++i) {
      const int wx = table[offset + static_cast<unsigned char>(x[i])];
      const int wy = table[offset + static_cast<unsigned char>(y[i])];
      if (wx != wy) return wx < wy ? -1 : 1;
    }
    if (x.size() != y.size()) return x.size() < y.size() ? -1 : 1;
  }
  return 0;
}

// A stored character (UTF-8) and the byte of the system's character set
// that it is weighed as.
struct StoredCharacter {
  std::string utf8;
  unsigned char byte;
};

// Every character a stored text holds: each byte of the system's character
// set but zero, which no stored text holds, as the server's edge converts
// it; and U+FFFD, which older texts hold for the five bytes the code page
// leaves undefined and which reads back as "?".
const std::vector<StoredCharacter>& stored_characters() {
  static const std::vector<StoredCharacter> characters = [] {
    std::vector<StoredCharacter> out;
    for (unsigned b = 1; b < 256; ++b) {
      out.push_back({brenvox::cp1252_to_utf8(std::string(1, static_cast<char>(b))), static_cast<unsigned char>(b)});
    }
    out.push_back({std::string(kReplacement), '?'});
    return out;
  }();
  return characters;
}

// The character that stands for the order-th smallest value (from 1): code
// points in UTF-8 sort by their bytes as by their numbers.
void append_order_character(std::string& out, unsigned order) {
  if (order < 0x80) {
    out += static_cast<char>(order);
  } else {
    out += static_cast<char>(0xC0 | (order >> 6));
    out += static_cast<char>(0x80 | (order & 0x3F));
  }
}

// The map of each stored character to the character of its value's place
// (1, 2, ...) among the values the stored characters take, and whether two
// characters weighed as different bytes take the same value.
std::string value_map(const std::vector<std::uint8_t>& table, std::size_t offset, bool* shared) {
  constexpr int kUnused = -1;
  std::array<int, 256> taken_by;
  taken_by.fill(kUnused);
  for (const StoredCharacter& c : stored_characters()) {
    int& by = taken_by[table[offset + c.byte]];
    if (by != kUnused && by != c.byte) *shared = true;
    by = c.byte;
  }
  std::array<unsigned, 256> place{};
  for (unsigned v = 0, next = 1; v < 256; ++v)
    if (taken_by[v] != kUnused) place[v] = next++;
  std::string out;
  for (const StoredCharacter& c : stored_characters()) append_order_character(out, place[table[offset + c.byte]]);
  return out;
}

}  // namespace

std::optional<std::string> collating_sequence_collation(store::Connection* db, std::uint32_t variable_id) {
  auto table = catalog::collating_table(db, variable_id);
  if (!table) return std::nullopt;
  const std::string name = "dal_seq_" + std::to_string(variable_id);
  const auto defined = db->define_collation(
      name, [table = std::move(*table)](std::string_view a, std::string_view b) { return compare(table, a, b); });
  if (defined == store::CollationDefined::refused) return std::nullopt;
  return name;
}

std::optional<CollatingKeys> collating_sequence_keys(store::Connection* db, std::uint32_t variable_id) {
  const auto table = catalog::collating_table(db, variable_id);
  if (!table) return std::nullopt;
  CollatingKeys keys;
  for (const StoredCharacter& c : stored_characters()) keys.from += c.utf8;
  bool weights_shared = false, ranks_shared = false;
  keys.weights = value_map(*table, 0, &weights_shared);
  // With every weight its own, equal weights mean equal texts.
  if (weights_shared) keys.ranks = value_map(*table, kRanksAt, &ranks_shared);
  return keys;
}

}  // namespace dataserver::query
