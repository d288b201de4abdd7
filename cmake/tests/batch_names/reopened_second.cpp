/*
 * Gives the closing time as 18, counted in chrono hours.
 */
namespace shop::opening_hours {
long closes_at() { return hours(18).count(); }
}  // namespace shop::opening_hours
