// Connects the date and time code to the value library: the conversion
// matrix's date and time cells, the date arithmetic of the calculation and
// the display width of the date types. Whoever starts the engine (and the
// dataserver, tools and tests that convert values) calls it once before the
// first conversion; further calls change nothing.
#pragma once

namespace brenvox {

void datetime_install();

}  // namespace brenvox
