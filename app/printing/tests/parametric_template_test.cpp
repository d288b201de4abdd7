// A parametric template read item by item: where items end, and each
// command's fields, with the numbers rounded, repeated when missing and
// refused beyond the 16-bit range.
#include <gtest/gtest.h>

#include <array>
#include <optional>
#include <string>
#include <vector>

#include "app/printing/parametric_template.h"
#include "app/printing/template_items.h"

namespace tavrel::printing {
namespace {

using Command = ParametricCommand;

TEST(ParametricTemplate, ItemsEndAtCommasAndLinesAndQuotesKeepCommas) {
  EXPECT_EQ(template_items("PR0|1|2,  PR1|3|4\r\n\"SFTimes,Bold|8\" tail,DB 1|2\nNE1|2|4 Sollecito, di pagamento"),
            (std::vector<std::string>{"PR0|1|2", "PR1|3|4", "", "SFTimes,Bold|8", "DB 1|2", "NE1|2|4 Sollecito",
                                      "di pagamento"}));
}

TEST(ParametricTemplate, CommandsAndTheirFields) {
  struct Case {
    const char* item;
    Command command;
    std::array<std::int16_t, 4> numbers;
    const char* text;
  };
  const Case cases[] = {
      {"CF  Utenti ", Command::kGuard, {}, "Utenti"},
      {"CF", Command::kGuard, {}, ""},
      {"NE0|4|12 Lettura|a", Command::kNewEvent, {0, 4, 12}, "12 Lettura|a"},
      // A missing field repeats the one before it, text and number.
      {"NE7", Command::kNewEvent, {7, 7, 7}, "7"},
      {"NE0|", Command::kNewEvent, {0, 0, 0}, ""},
      {"DE0|5 Preavviso", Command::kDeleteEvent, {0, 5}, "5 Preavviso"},
      {"PR1|40,5|700mm", Command::kField, {1, 40, 700}, ""},
      // Halves go to the even neighbour; text after the number is ignored.
      {"PR2.5|3.5|-0.5", Command::kField, {2, 4, 0}, ""},
      {"PR3|100", Command::kField, {3, 100, 100}, ""},
      {"PG44|40|680|0", Command::kGridColumn, {44, 40, 680, 0}, ""},
      {"PGx|y", Command::kGridColumn, {0, 0, 0, 0}, ""},
      {"FF", Command::kPageFeed, {}, ""},
      {"SFTimes-Bold|9", Command::kFont, {}, "SFTimes-Bold|9"},
      {"PT 40|790|RIEPILOGO", Command::kOther, {}, ""},
      {"pr1|2|3", Command::kOther, {}, ""},
      {"", Command::kOther, {}, ""},
      {"PR32767|-32768|0", Command::kField, {32767, -32768, 0}, ""},
  };
  for (const Case& c : cases) {
    const std::optional<ParametricItem> read = ReadParametricItem(c.item);
    ASSERT_TRUE(read) << c.item;
    EXPECT_EQ(read->command, c.command) << c.item;
    EXPECT_EQ(read->numbers, c.numbers) << c.item;
    EXPECT_EQ(read->text, c.text) << c.item;
  }
  for (const char* beyond : {"PR32768|1|1", "PG1|1|1|-32769", "NE1|2|99999", "DE1e9|4"})
    EXPECT_FALSE(ReadParametricItem(beyond)) << beyond;
}

}  // namespace
}  // namespace tavrel::printing
