/*
 * Returns the number after n, through a macro left defined.
 */
#include <chrono>
namespace shop {
using namespace std::chrono;
using std::to_string;
#define STEP(n) ((n) + 1)
int next(int n) { return STEP(n); }
}  // namespace shop
