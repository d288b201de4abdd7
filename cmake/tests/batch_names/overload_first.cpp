/*
 * Cuts a text at its first mark; without one, the whole text comes back.
 */
#include <string>
#include "shop_steps.h"
namespace shop {
namespace {
enum Side { kLeft, kRight };
std::string before(const std::string& text, char mark) { return text.substr(0, text.find(mark)); }
}  // namespace
}  // namespace shop
