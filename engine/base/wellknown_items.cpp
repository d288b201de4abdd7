/*
 * Keeps one installed reader and asks it for an item's text through a stack buffer; no reader, a
 * failed read and empty text all count as absent.
 */
#include "engine/base/wellknown_items.h"

namespace brenvox {

namespace {
WellknownItemReader g_reader = nullptr;
}

void set_wellknown_item_reader(WellknownItemReader reader) { g_reader = reader; }

bool wellknown_item_text(int item, std::string* text) {
  if (g_reader == nullptr) return false;
  char buffer[262] = {};  // the items hold up to 261 bytes
  if (g_reader(item, buffer, sizeof buffer) != 0 || buffer[0] == '\0') return false;
  *text = buffer;
  return true;
}

}  // namespace brenvox
