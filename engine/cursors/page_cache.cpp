// The page cache (interface only for now).
#include "engine/cursors/page_cache.h"

#include "engine/values/value_errors.h"

namespace brenvox {

ErrorWord page_cache_init() { return 0; }
void page_cache_set_limit(std::size_t) {}
std::uint8_t* page_cache_get(std::uint32_t, std::uint32_t, ErrorWord& error) {
  error = make_error_word(err::kNotImplemented, 0);
  return nullptr;
}
void page_cache_mark_dirty(std::uint32_t, std::uint32_t, std::uint32_t) {}
ErrorWord page_cache_flush(std::uint32_t) { return 0; }
void page_cache_forget(std::uint32_t) {}
void page_cache_drop(std::uint32_t, std::uint32_t) {}
void page_cache_clear() {}
std::size_t page_cache_page_count() { return 0; }
std::size_t page_cache_bytes_in_use() { return 0; }
bool page_cache_contains(std::uint32_t, std::uint32_t) { return false; }
std::uint32_t page_cache_dirty_length(std::uint32_t, std::uint32_t) { return 0; }

}  // namespace brenvox
