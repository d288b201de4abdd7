// A collating sequence's sort keys (each stored character mapped to one of
// its weight's place, then of its rank's, compared by bytes) order texts
// exactly as the collation SQLite sorts by does, for any table: shared and
// unused weights, the code page's undefined bytes, characters whose code
// points are not in their bytes' order.
#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>
#include <vector>

#include "dataserver/catalog/variable_catalog.h"
#include "dataserver/query/collating_sequences.h"
#include "dataserver/server/tests/select_fixture.h"
#include "dataserver/store/backend.h"
#include "platform/msgbox/terminal_text.h"

namespace dataserver::query {
namespace {

std::size_t utf8_length(unsigned char lead) { return lead < 0x80 ? 1 : lead < 0xE0 ? 2 : lead < 0xF0 ? 3 : 4; }

std::vector<std::string> characters(const std::string& utf8) {
  std::vector<std::string> out;
  for (std::size_t i = 0; i < utf8.size(); i += utf8_length(static_cast<unsigned char>(utf8[i])))
    out.push_back(utf8.substr(i, utf8_length(static_cast<unsigned char>(utf8[i]))));
  return out;
}

// The text with each character of from replaced by the one at its place
// in to, as the backend's translate() does.
std::string mapped(const std::string& text, const std::string& from, const std::string& to) {
  const std::vector<std::string> f = characters(from), t = characters(to);
  EXPECT_EQ(f.size(), t.size());
  std::string out;
  for (const std::string& c : characters(text)) {
    std::size_t at = 0;
    while (at < f.size() && f[at] != c) ++at;
    EXPECT_LT(at, f.size()) << "a stored character the keys do not map";
    if (at < t.size()) out += t[at];
  }
  return out;
}

int sign(int v) { return (v > 0) - (v < 0); }

int key_order(const CollatingKeys& keys, const std::string& a, const std::string& b) {
  const int by_weights = mapped(a, keys.from, keys.weights).compare(mapped(b, keys.from, keys.weights));
  if (by_weights != 0 || keys.ranks.empty()) return sign(by_weights);
  return sign(mapped(a, keys.from, keys.ranks).compare(mapped(b, keys.from, keys.ranks)));
}

TEST(CollatingSequenceKeys, OrderTextsAsTheRegisteredCollation) {
  std::string error;
  auto db = testing::open_select_fixture(1, &error);
  ASSERT_TRUE(db) << error;
  std::mt19937 random(29);
  // Few weights, so that many characters share one; every rank its own as
  // a sequence's definition gives them, or ranks shared too.
  struct Table {
    const char* name;
    unsigned weights;
    bool distinct_ranks;
  };
  const Table tables[] = {{"shared weights", 4, true}, {"shared ranks", 3, false}, {"weights of their own", 256, true}};
  // Bytes of the system's character set: letters, "?", the euro sign, oe,
  // y diaeresis and 0x81, which the code page leaves undefined.
  const std::string alphabet = "aAbB?z\x80\x9C\xFF\x81\xE9";
  for (const Table& t : tables) {
    SCOPED_TRACE(t.name);
    std::vector<std::uint8_t> table(512);
    std::vector<std::uint8_t> ranks(256);
    for (unsigned c = 0; c < 256; ++c) ranks[c] = static_cast<std::uint8_t>(c);
    std::shuffle(ranks.begin(), ranks.end(), random);
    for (unsigned c = 0; c < 256; ++c) {
      table[c] = static_cast<std::uint8_t>(t.weights == 256 ? ranks[c] : random() % t.weights * 60);
      table[256 + c] = t.distinct_ranks ? ranks[c] : static_cast<std::uint8_t>(random() % 2);
    }
    const auto id = catalog::create_variable(
        db.get(), {std::string("seq") + std::to_string(t.weights), "", catalog::kCollatingSequenceTag, 0x200002, table, {},
                   false, ""},
        &error);
    ASSERT_TRUE(id) << error;
    const auto collation = collating_sequence_collation(db.get(), *id);
    const auto keys = collating_sequence_keys(db.get(), *id);
    ASSERT_TRUE(collation && keys);
    EXPECT_EQ(keys->ranks.empty(), t.weights == 256);
    auto compare = db->prepare("SELECT CASE WHEN ?1 < ?2 COLLATE \"" + *collation + "\" THEN -1 WHEN ?1 = ?2 COLLATE \"" +
                               *collation + "\" THEN 0 ELSE 1 END");
    for (int n = 0; n < 2000; ++n) {
      std::string texts[2];
      for (std::string& text : texts) {
        const std::size_t length = random() % 4;
        std::string bytes;
        for (std::size_t i = 0; i < length; ++i) bytes += alphabet[random() % alphabet.size()];
        text = brenvox::cp1252_to_utf8(bytes);  // as stored
      }
      compare->reset();
      compare->bind(1, std::string_view(texts[0])).bind(2, std::string_view(texts[1]));
      ASSERT_EQ(compare->step(), store::Step::row) << db->last_error();
      ASSERT_EQ(key_order(*keys, texts[0], texts[1]), compare->number(0)) << texts[0] << " / " << texts[1];
    }
  }
}

}  // namespace
}  // namespace dataserver::query
