// The process-wide cache of 16 KB pages through which the bytes of local
// large objects are read and written, so that small pieces of a large value
// cost file access once per page. Bounded in memory (environment item 235);
// the least recently used pages are written back and dropped when it is
// full. One thread, under the library's busy flag; the large-object store is
// its only user.
#pragma once

#include <cstddef>
#include <cstdint>

#include "engine/envstore/store_errors.h"

namespace brenvox {

constexpr std::uint32_t kCachePageBytes = 16384;
// What one cached page costs against the memory limit: its header and data.
constexpr std::size_t kCachePageCost = 16404;
constexpr std::size_t kCacheTableEntryCost = 4;
constexpr std::size_t kDefaultCacheLimit = 2097152;
constexpr std::int16_t kItemCacheLimit = 235;

// Reads the memory limit; 0. Called when the engine starts.
ErrorWord page_cache_init();
// Sets the memory limit directly (tests, and callers that know better).
void page_cache_set_limit(std::size_t bytes);

// The page's 16,384 bytes, loaded from the object when not cached, or null
// with the error (-10112 when memory runs out, else the read or write-back
// error).
std::uint8_t* page_cache_get(std::uint32_t object, std::uint32_t page, ErrorWord& error);
// The bytes up to end in the page have been written: the page becomes most
// recently used and is written back at least that far. Nothing when the page
// is not cached.
void page_cache_mark_dirty(std::uint32_t object, std::uint32_t page, std::uint32_t end);
// Writes back every dirty page of the object: 0 or the first error.
ErrorWord page_cache_flush(std::uint32_t object);
// Drops every cached page of the object without writing anything back.
void page_cache_forget(std::uint32_t object);
// Drops that page, unwritten, when it is cached.
void page_cache_drop(std::uint32_t object, std::uint32_t page);
// Drops every page unwritten and frees the table (engine stop).
void page_cache_clear();

// What the cache holds (tests and diagnostics).
std::size_t page_cache_page_count();
std::size_t page_cache_bytes_in_use();
bool page_cache_contains(std::uint32_t object, std::uint32_t page);
std::uint32_t page_cache_dirty_length(std::uint32_t object, std::uint32_t page);

}  // namespace brenvox
