/*
 * Gives the closing time in minutes: 18 hours become 1080.
 */
namespace shop {
long hours(long n) { return n * 60; }
long closes_at() { return hours(18); }
}  // namespace shop
