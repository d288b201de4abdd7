#include <string>
namespace shop {
namespace {
std::string label(int code) {
  using std::to_string;
  return to_string(code);
}
auto kLabel = [](int code) { if (code) { return 1; } return 0; };
}  // namespace
// Members and locals may share names across files.
struct Drawer { int open(int); int count = 0; };
int Drawer::open(int n) { static int calls = 0; return n + calls + count; }
static_assert(sizeof(int) >= 2);
}  // namespace shop
