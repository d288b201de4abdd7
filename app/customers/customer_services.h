// What the customer form and its commands take from the program around
// them: the main window's bars, where the site's and the program's files
// are, the check of the customer-deletion keyword, which is kept hashed in
// the site's settings, and the formal notices printing. The shell provides
// it; tests give their own.
#pragma once

#include <functional>
#include <string>
#include <string_view>

#include "app/forms/main_window_bars.h"
#include "app/printing/print_site.h"

namespace tavrel::printing {
struct ArrearsNoticeRun;
}

namespace tavrel::customers {

struct CustomerServices {
  master_data::MainWindowBars& bars;
  // The site's data folder (the program folder the windows name) and where
  // the program's executables are (the fiscal-code program, the renderer).
  printing::PrintSite site;
  // True when `typed` is the customer-deletion keyword, exactly and with case.
  std::function<bool(std::string_view typed)> deletion_keyword_matches;
  // Prints or exports the formal notices the request mask selected.
  std::function<void(const printing::ArrearsNoticeRun&)> arrears_notices = {};
};

}  // namespace tavrel::customers
