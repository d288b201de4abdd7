/*
 * Gives the opening time as nine, counted in chrono hours.
 */
#include <chrono>
namespace shop::opening_hours {
namespace {
using namespace std::chrono;
}  // namespace
long opens_at() { return hours(9).count(); }
}  // namespace shop::opening_hours
