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

}  // namespace dataserver::query
