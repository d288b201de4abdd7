// The page cache: a table of 16 KB pages sorted by (object, page) for
// binary search, and a ring of the same pages in order of use for eviction.
#include "engine/cursors/page_cache.h"

#include <algorithm>
#include <new>
#include <vector>

#include "engine/base/error_codes.h"
#include "engine/cursors/large_objects.h"
#include "engine/envstore/env_store.h"
#include "engine/session/engine_state.h"

namespace brenvox {

namespace {

// Growth and shrink sizes count table entries. With 96 entries of capacity, the removal that
// leaves 31 pages makes the slack 65, so capacity falls by 32 to 64.
constexpr std::size_t kTableGrowth = 16;
constexpr std::size_t kTableShrink = 32;
constexpr std::size_t kTableSlackBeforeShrink = 64;

// Each cached page sits in the table and in the ring at once, so both must change together. The
// key fields must not change while it is in the table, or the sort order breaks.
struct CachePage {
  std::uint32_t object;
  std::uint32_t page;
  std::uint16_t dirty;  // bytes from the page's start to write back; 0 = clean
  std::uint16_t reserved;
  CachePage* previous;
  CachePage* next;
  std::uint8_t data[kCachePageBytes];
};

}  // namespace

// The cache, held by the engine state from its first use.
struct PageCache {
  std::vector<CachePage*> table;  // sorted by (object, page)
  // The vector always has at least this much room reserved, so inserting after grow_table never
  // reallocates.
  std::size_t capacity = 0;       // entries allocated, as the limit counts them
  CachePage* head = nullptr;      // most recently used; head->previous is the least
  // Charged by the fixed cost constants, not by sizeof, so every charge must be undone with the
  // same constant.
  std::size_t bytes_in_use = 0;
  std::size_t limit = kDefaultCacheLimit;
};

namespace {

PageCache& cache() {
  PageCache*& c = engine().page_cache;
  if (!c) c = new PageCache;
  return *c;
}

const ErrorWord kNoMemory = make_error_word(err::kOutOfMemory, 0);

// Ordering by object first keeps an object's pages side by side, which lets flush and forget walk
// one run from its page 0.
bool before(const CachePage* p, std::uint32_t object, std::uint32_t page) {
  return p->object < object || (p->object == object && p->page < page);
}

// The table position of the first page at or after (object, page).
std::size_t lower_bound(std::uint32_t object, std::uint32_t page) {
  const auto& t = cache().table;
  // The key is captured by the lambda; the null searched for is only a placeholder that is never
  // read.
  return static_cast<std::size_t>(
      std::lower_bound(t.begin(), t.end(), nullptr,
                       [&](const CachePage* p, const CachePage*) { return before(p, object, page); }) -
      t.begin());
}

// The table's size means not found, so callers compare against it before indexing.
std::size_t find(std::uint32_t object, std::uint32_t page) {
  const auto& t = cache().table;
  const std::size_t i = lower_bound(object, page);
  return i < t.size() && t[i]->object == object && t[i]->page == page ? i : t.size();
}

// The page must be in the ring. A page that is its own neighbour is the last one, and the ring
// becomes empty.
void unlink(CachePage* p) {
  PageCache& c = cache();
  if (p->next == p) {
    c.head = nullptr;
  } else {
    p->previous->next = p->next;
    p->next->previous = p->previous;
    if (c.head == p) c.head = p->next;
  }
  p->next = p->previous = nullptr;
}

void link_at_head(CachePage* p) {
  PageCache& c = cache();
  if (!c.head) {
    p->next = p->previous = p;
  } else {
    // The new page goes between the least recent page and the old head; moving head then makes it
    // the most recent.
    p->next = c.head;
    p->previous = c.head->previous;
    c.head->previous->next = p;
    c.head->previous = p;
  }
  c.head = p;
}

void make_most_recent(CachePage* p) {
  if (cache().head == p) return;
  unlink(p);
  link_at_head(p);
}

// Nothing is written back here: a caller that wants to keep dirty bytes calls write_back first.
// Later pages move down one position, so indexes past i go stale.
void remove_at(std::size_t i) {
  PageCache& c = cache();
  CachePage* p = c.table[i];
  c.table.erase(c.table.begin() + static_cast<std::ptrdiff_t>(i));
  if (c.capacity - c.table.size() > kTableSlackBeforeShrink) {
    c.capacity -= kTableShrink;
    c.bytes_in_use -= kTableShrink * kCacheTableEntryCost;
  }
  unlink(p);
  c.bytes_in_use -= kCachePageCost;
  delete p;
}

// A failed write leaves the page dirty, so a later flush or eviction tries again.
ErrorWord write_back(CachePage* p) {
  if (p->dirty == 0) return 0;
  const ErrorWord rc = lob_write(p->object, p->page * kCachePageBytes, p->dirty, p->data);
  if (rc == 0) p->dirty = 0;
  return rc;
}

// Writes back and drops least recently used pages until `wanted` bytes have
// been given back or nothing is left: 0 or the write-back error.
ErrorWord evict(std::size_t wanted) {
  PageCache& c = cache();
  std::size_t freed = 0;
  while (freed < wanted && c.head) {
    CachePage* oldest = c.head->previous;
    const ErrorWord rc = write_back(oldest);
    // The page that could not be written stays cached and least recent, so its bytes are not lost.
    if (rc != 0) return rc;
    remove_at(find(oldest->object, oldest->page));
    freed += kCachePageCost;
  }
  return 0;
}

// The sum must stay strictly below the limit. At the default, 127 pages and 128 table entries cost
// 2,083,820 bytes; another 16,404 would exceed 2,097,152, so the next miss evicts.
bool fits(std::size_t more) {
  const PageCache& c = cache();
  return c.bytes_in_use + more < c.limit;
}

// Eviction is tried when the limit is reached and also when the system refuses memory. With
// nothing left to evict it still succeeds, so even a limit smaller than one page lets one be
// cached.
CachePage* allocate_page(ErrorWord& error) {
  if (fits(kCachePageCost))
    if (auto* p = new (std::nothrow) CachePage) return p;
  error = evict(kCachePageCost);
  if (error != 0) return nullptr;
  auto* p = new (std::nothrow) CachePage;
  if (!p) error = kNoMemory;
  return p;
}

// Room for one more table entry: 0 or an error.
ErrorWord grow_table() {
  PageCache& c = cache();
  if (c.table.size() < c.capacity) return 0;
  const std::size_t growth = kTableGrowth * kCacheTableEntryCost;
  if (!fits(growth)) {
    const ErrorWord rc = evict(growth);
    if (rc != 0) return rc;
    // Evicting a page usually opens a table entry too, and then no growth is needed.
    if (c.table.size() < c.capacity) return 0;
  }
  try {
    c.table.reserve(c.capacity + kTableGrowth);
  } catch (const std::bad_alloc&) {
    return kNoMemory;
  }
  c.capacity += kTableGrowth;
  c.bytes_in_use += growth;
  return 0;
}

}  // namespace

ErrorWord page_cache_init() {
  page_cache_set_limit(static_cast<std::size_t>(env_get_number(kItemCacheLimit, kDefaultCacheLimit)));
  return 0;
}

// Lowering the limit drops nothing at once; it is next checked when a page has to be loaded.
void page_cache_set_limit(std::size_t bytes) { cache().limit = bytes; }

// The returned pointer lasts only until its page is dropped, which a later call that loads another
// page may do.
std::uint8_t* page_cache_get(std::uint32_t object, std::uint32_t page, ErrorWord& error) {
  PageCache& c = cache();
  error = 0;
  const std::size_t found = find(object, page);
  if (found < c.table.size()) {
    make_most_recent(c.table[found]);
    return c.table[found]->data;
  }
  CachePage* p = allocate_page(error);
  if (!p) return nullptr;
  // Charged before grow_table so that its limit check includes this page, which is not yet in the
  // ring and so cannot be evicted.
  c.bytes_in_use += kCachePageCost;
  p->object = object;
  p->page = page;
  p->dirty = 0;
  p->reserved = 0;
  p->next = p->previous = nullptr;
  error = grow_table();
  if (error != 0) {
    c.bytes_in_use -= kCachePageCost;
    delete p;
    return nullptr;
  }
  // Looked up only now, because evictions above may have shifted positions.
  const std::size_t at = lower_bound(object, page);
  c.table.insert(c.table.begin() + static_cast<std::ptrdiff_t>(at), p);
  link_at_head(p);
  error = lob_read(object, page * kCachePageBytes, kCachePageBytes, p->data);
  if (error != 0) {
    // The position is reused after the read, so lob_read must leave the table unchanged.
    remove_at(at);
    return nullptr;
  }
  return p->data;
}

void page_cache_mark_dirty(std::uint32_t object, std::uint32_t page, std::uint32_t end) {
  PageCache& c = cache();
  const std::size_t i = find(object, page);
  if (i == c.table.size()) return;
  CachePage* p = c.table[i];
  make_most_recent(p);
  // Never shorter: an earlier write into the page may reach further.
  p->dirty = static_cast<std::uint16_t>(std::max<std::uint32_t>(p->dirty, std::min(end, kCachePageBytes)));
}

// A failure does not stop the loop: the remaining pages are still written, and all stay cached.
ErrorWord page_cache_flush(std::uint32_t object) {
  PageCache& c = cache();
  ErrorWord first = 0;
  for (std::size_t i = lower_bound(object, 0); i < c.table.size() && c.table[i]->object == object; ++i) {
    const ErrorWord rc = write_back(c.table[i]);
    if (rc != 0 && first == 0) first = rc;
  }
  return first;
}

void page_cache_forget(std::uint32_t object) {
  PageCache& c = cache();
  // Each removal brings the next page to the same position, so the index never advances.
  const std::size_t i = lower_bound(object, 0);
  while (i < c.table.size() && c.table[i]->object == object) remove_at(i);
}

void page_cache_drop(std::uint32_t object, std::uint32_t page) {
  const std::size_t i = find(object, page);
  if (i < cache().table.size()) remove_at(i);
}

// The limit survives, and the emptied cache can be used again.
void page_cache_clear() {
  PageCache& c = cache();
  for (CachePage* p : c.table) delete p;
  c.table.clear();
  c.table.shrink_to_fit();
  c.capacity = 0;
  c.head = nullptr;
  c.bytes_in_use = 0;
}

std::size_t page_cache_page_count() { return cache().table.size(); }
std::size_t page_cache_bytes_in_use() { return cache().bytes_in_use; }
bool page_cache_contains(std::uint32_t object, std::uint32_t page) {
  return find(object, page) < cache().table.size();
}
// Zero means either a clean page or one that is not cached.
std::uint32_t page_cache_dirty_length(std::uint32_t object, std::uint32_t page) {
  const std::size_t i = find(object, page);
  return i < cache().table.size() ? cache().table[i]->dirty : 0;
}

}  // namespace brenvox
