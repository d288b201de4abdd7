/*
 * Builds a small constant table through a macro that is undefined right after use, and gives a
 * till a running call count and a drawer number raised by a text's length.
 */
#include <string>
#define TABLE_ROW(x) {x, #x},
namespace shop {
namespace {
const char* kRows[] = {"a", "b"};
struct Entry { int code; const char* name; };
const Entry kEntries[] = {TABLE_ROW(1) TABLE_ROW(2)};
}  // namespace
#undef TABLE_ROW
using std::to_string;
class Till {
 public:
  static int count();
  int open(int drawer);
};
int Till::count() { static int calls = 0; return ++calls; }
int Till::open(int drawer) {
  using namespace std::string_literals;
  auto text = R"(namespace { int open(); })"s;
  return drawer + int(text.size());
}
}  // namespace shop
