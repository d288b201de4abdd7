// The environment items that name folders of well-known files. They are
// read through a reader that the environment store installs; until it does,
// every item is absent, which is each item's default.
#pragma once

#include <cstddef>
#include <string>

namespace brenvox {

constexpr int kItemStartupScript = 153;  // folder and file name of the start-up script
constexpr int kItemScriptsDir = 155;     // folder of DAL scripts
constexpr int kItemApiLogDir = 156;      // folder and base name of API log files

// Copies the item's text (cut to size - 1 characters); 0 when the item exists.
using WellknownItemReader = int (*)(int item, char* buffer, std::size_t size);
void set_wellknown_item_reader(WellknownItemReader reader);

// True with the text when the item exists and is not empty.
bool wellknown_item_text(int item, std::string* text);

}  // namespace brenvox
