// An engine session for the benchmarks.
#include "bench/served/dal_session.h"

#include <cstdio>
#include <cstdlib>

namespace bench {
namespace {

// What CLGetItem answers for a value it copied, and for a NULL.
constexpr int16_t kGotItem = 0;
constexpr int16_t kGotNull = 1;

}  // namespace

// Sends and executes the program, then drains its items until CL_ENDED; an empty list is still
// success.
std::optional<std::vector<std::string>> run_dal(CLHandle h, const std::string& program) {
  if (CLSend(h, program.c_str(), -1) != 0 || CLExec(h) != 0) return std::nullopt;
  std::vector<std::string> printed;
  char buffer[256];
  for (;;) {
    // Set anew for each item: length goes in as the buffer's capacity, 255, and comes back as the
    // size of the copied text.
    uint16_t type = CL_TYPE_ANY, length = sizeof buffer - 1, scale = 0, flags = 0;
    const int16_t r = CLGetItem(h, -1, &type, &length, &scale, &flags, buffer);
    // NULL and CL_NO_ITEM add nothing and the loop goes on, so an index in the list counts copied
    // values only.
    if (r == kGotItem) printed.emplace_back(buffer, length);
    else if (r == CL_ENDED) return printed;
    else if (r != kGotNull && r != CL_NO_ITEM) return std::nullopt;
  }
}

CLHandle engine_session(const char* host) {
  CLHandle h = 0;
  if (CLInit(&h, host, "op1", "pw1", "") != 0 || !run_dal(h, "open database bench;")) std::abort();
  return h;
}

CLHandle area_session(const char* host, const char* user, const char* password, const char* area) {
  CLHandle h = 0;
  if (CLInit(&h, host, user, password, "") != 0) return 0;
  if (!run_dal(h, std::string("open database ") + area + ";")) {
    // The caller gets 0 and has no handle left to end, so the session is ended here.
    CLEnd(h);
    return 0;
  }
  return h;
}

void fill_or_exit(CLHandle h, const std::string& program, const std::string& expected, const char* what) {
  // A handle of 0 counts as a failed program, so area_session's result can be passed unchecked.
  const auto printed = h ? run_dal(h, program) : std::nullopt;
  if (h) CLEnd(h);
  if (!printed || *printed != std::vector<std::string>{expected}) {
    std::fprintf(stderr, "%s\n", what);
    std::exit(1);
  }
}

}  // namespace bench
