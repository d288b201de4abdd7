// Registering collating sequences as backend collations.
#include "dataserver/query/collating_sequences.h"

#include <algorithm>
#include <string_view>
#include <vector>

#include "dataserver/catalog/variable_catalog.h"
#include "platform/msgbox/terminal_text.h"

namespace dataserver::query {
namespace {

constexpr std::size_t kRanksAt = 256;

// Texts are stored as UTF-8 and weighed as the system's own characters.
int compare(void* table_bytes, int a_size, const void* a, int b_size, const void* b) {
  const auto* table = static_cast<const std::uint8_t*>(table_bytes);
  const std::string x = brenvox::terminal_input_to_cp1252(std::string_view(static_cast<const char*>(a), a_size));
  const std::string y = brenvox::terminal_input_to_cp1252(std::string_view(static_cast<const char*>(b), b_size));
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

void release(void* table) { delete[] static_cast<std::uint8_t*>(table); }

}  // namespace

std::optional<std::string> collating_sequence_collation(sqlite3* db, std::uint32_t variable_id) {
  const auto table = catalog::collating_table(db, variable_id);
  if (!table) return std::nullopt;
  const std::string name = "dal_seq_" + std::to_string(variable_id);
  auto* copy = new std::uint8_t[table->size()];
  std::copy(table->begin(), table->end(), copy);
  // Busy means statements of the connection use the collation already.
  const int rc = sqlite3_create_collation_v2(db, name.c_str(), SQLITE_UTF8, copy, compare, release);
  if (rc == SQLITE_OK) return name;
  release(copy);  // not taken over on failure
  return rc == SQLITE_BUSY ? std::optional(name) : std::nullopt;
}

}  // namespace dataserver::query
