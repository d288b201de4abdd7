/*
 * Tests a row count for being above zero and cuts a text before a mark, as a view into the
 * caller's characters.
 */
#include <string_view>
namespace shop {
namespace {
bool step_done(long rows) { return rows > 0; }
}  // namespace
static std::string_view before(std::string_view text, std::string_view mark) { return text.substr(0, text.find(mark)); }
template <typename T>
static constexpr T kRight = T(1);
}  // namespace shop
