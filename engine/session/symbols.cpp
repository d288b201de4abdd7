// The symbol table of a session: declaring, finding, assigning and freeing
// symbols in the globals and the top call frame, and the lookup cache.
#include "engine/session/symbols.h"

#include <cstdlib>
#include <cstring>

#include "engine/memory/memory.h"
#include "engine/session/symbol_internals.h"
#include "engine/values/litcalc.h"
#include "engine/values/number_ops.h"
#include "engine/values/runtime_hooks.h"

namespace brenvox {

// True when symbol_free with checks would free the symbol; raises otherwise.
bool symbol_free_checked_refusal(SymbolRecord* s);

// A zeroed frame has serial 0, which symbol_find_cached_slow also records when the space has no
// top frame, so an answer cached without a frame matches it.
const SymbolFrame symbol_no_frame{};

namespace {

SymbolHooks g_hooks;

// Makes cached lookups stale. A changed frame gets a fresh serial from a growing clock, so answers
// cached under its old serial no longer match; a null frame means the globals changed, which the
// epoch records.
void symbols_changed(SymbolFrame* frame) {
  if (frame) {
    frame->serial = ++engine().symbols.serial_clock;
  } else {
    ++engine().symbols.globals_epoch;
  }
}

}  // namespace

// A record from the spare list still holds its former contents, so the caller must set every field
// it relies on or use symbol_alloc, which zeroes the record.
SymbolRecord* symbol_alloc_raw() {
#ifndef BRENVOX_SYSTEM_MALLOC
  if (SymbolRecord* s = engine().symbols.spare_symbols) {
    engine().symbols.spare_symbols = s->next;
    --engine().symbols.spare_symbol_count;
    return s;
  }
#endif
  return static_cast<SymbolRecord*>(engine_alloc(sizeof(SymbolRecord)));
}

SymbolRecord* symbol_alloc() {
  SymbolRecord* s = symbol_alloc_raw();
  if (s) std::memset(static_cast<void*>(s), 0, sizeof(SymbolRecord));
  return s;
}

namespace {

// Frees only the record, not its value, cursor or routine data. The spare list overwrites next, so
// a caller walking a chain must read next before releasing the record.
void symbol_release(SymbolRecord* s) {
#ifndef BRENVOX_SYSTEM_MALLOC
  if (engine().symbols.spare_symbol_count < kSpareLimit) {
    s->next = engine().symbols.spare_symbols;
    engine().symbols.spare_symbols = s;
    ++engine().symbols.spare_symbol_count;
    return;
  }
#endif
  engine_free(s);
}

// The directory doubles only below this depth, which caps it at 1 << 15 = 32768 entries.
constexpr std::uint16_t kMaxDepth = 15;

bool is_routine(const SymbolRecord* s) { return (s->kind & kSymRoutineKinds) != 0; }
bool is_variable(const SymbolRecord* s) { return (s->kind & (kSymWritable | kSymReadOnly)) != 0; }

SymbolPage* page_new(std::uint8_t depth) {
  auto* p = static_cast<SymbolPage*>(std::calloc(1, sizeof(SymbolPage)));
  if (p) p->depth = depth;
  return p;
}

// The low depth bits of the hash pick the directory entry: with depth 3, hash 0x0002000D gives 0xD
// & 7 = 5.
SymbolPage* page_of(GlobalSymbolTable* t, std::uint32_t h) {
  return t->directory[h & ((1u << t->depth) - 1)];
}

// The low bits already chose the page, so chains use the high 16: 0x0002000D goes to chain 2 % 17
// = 2. The depth plays no part, so a symbol keeps its chain number when its page splits.
SymbolRecord** chain_in_page(SymbolPage* p, std::uint32_t h) { return &p->chains[(h >> 16) % kPageChains]; }
SymbolRecord** chain_in_frame(SymbolFrame* f, std::uint32_t h) { return &f->chains[h % kFrameChains]; }

// Walks the whole call stack, since a routine below the top frame is still needed when the calls
// above it return.
bool under_execution(const SymbolRecord* s) {
  for (SymbolFrame* f = engine().symbols.space ? engine().symbols.space->top : nullptr; f; f = f->previous)
    if (f->routine == s) return true;
  return false;
}

// Does not look for a duplicate; place removes an earlier symbol of the name first. With the
// threshold at 25 a page takes 26 symbols, and the 27th insert splits it before linking.
void global_insert(GlobalSymbolTable* t, SymbolRecord* s) {
  const std::uint32_t h = s->hash;
  SymbolPage* page = page_of(t, h);
  while (page->count > t->split_threshold) {
    SymbolPage* fresh = page_new(static_cast<std::uint8_t>(page->depth + 1));
    if (!fresh) break;  // the page just holds more symbols
    const std::uint8_t d = page->depth;
    // At equal depth only one directory entry leads to the page, so the directory must double
    // before two pages can be told apart.
    if (d == t->depth) {
      SymbolPage** bigger = nullptr;
      if (t->depth < kMaxDepth)
        bigger = static_cast<SymbolPage**>(std::malloc(sizeof(SymbolPage*) << (t->depth + 1)));
      if (!bigger) {
        // Raising the threshold for the whole table lets the loop end without a split: a page of
        // 26 is no longer over the limit once 25 becomes 26.
        ++t->split_threshold;
        std::free(fresh);
        page = page_of(t, h);
        continue;
      }
      const std::size_t old = std::size_t{1} << t->depth;
      for (std::size_t i = 0; i < old; ++i) bigger[i] = bigger[i + old] = t->directory[i];
      std::free(t->directory);
      t->directory = bigger;
      ++t->depth;
    }
    // Symbols whose hash has bit d clear move to the new page.
    for (SymbolRecord*& head : page->chains) {
      SymbolRecord** link = &head;
      while (*link) {
        SymbolRecord* sym = *link;
        if (((sym->hash >> d) & 1) == 0) {
          *link = sym->next;
          SymbolRecord** target = chain_in_page(fresh, sym->hash);
          sym->next = *target;
          *target = sym;
          --page->count;
          ++fresh->count;
        } else {
          link = &sym->next;
        }
      }
    }
    page->depth = static_cast<std::uint8_t>(d + 1);
    // Only entries that agree with h in the low d bits led to this page. Splitting the first page,
    // d = 0, in an 8-entry directory gives entries 0, 2, 4 and 6 to the new page and leaves the
    // odd ones.
    const std::uint32_t low = h & ((1u << d) - 1);
    for (std::size_t i = 0; i < (std::size_t{1} << t->depth); ++i)
      if ((i & ((1u << d) - 1)) == low && ((i >> d) & 1) == 0) t->directory[i] = fresh;
    // The new symbol may belong to either half, and if the symbols all fell on one side that half
    // is still too full, so the test runs again.
    page = page_of(t, h);
  }
  SymbolRecord** chain = chain_in_page(page, h);
  s->next = *chain;
  *chain = s;
  // The count stops at 255, the most its byte holds; wrapping to 0 would make a crowded page look
  // empty.
  if (page->count < 255) ++page->count;
}

// Returns the link that points to the match, so the caller can unlink the symbol through it;
// without a match it points to the null that ends the chain. A null f selects the globals.
SymbolRecord** link_of(GlobalSymbolTable* t, SymbolFrame* f, const char* name, std::uint32_t h) {
  SymbolRecord** link = f ? chain_in_frame(f, h) : chain_in_page(page_of(t, h), h);
  while (*link && compare_nocase((*link)->name, name) != 0) link = &(*link)->next;
  return link;
}

// Puts s into the global table or the current frame, replacing a symbol of
// the same name there when its checks allow.
int place(bool global, SymbolRecord* s) {
  // From here on s belongs to place: the failure paths free it, so a caller must not touch it
  // after a 0.
  if (!engine().symbols.space || !engine().symbols.space->globals) {
    symbol_free(s, false);
    return 0;
  }
  SymbolFrame* frame = (global || !engine().symbols.space->top) ? nullptr : engine().symbols.space->top;
  symbols_changed(frame);
  SymbolRecord** link = link_of(engine().symbols.space->globals, frame, s->name, s->hash);
  if (SymbolRecord* old = *link) {
    if (!symbol_free_checked_refusal(old)) {
      symbol_free(s, false);
      return 0;
    }
    link = link_of(engine().symbols.space->globals, frame, s->name, s->hash);
    *link = old->next;
    if (!frame) --page_of(engine().symbols.space->globals, s->hash)->count;
    symbol_free(old, false);
  }
  if (frame) {
    SymbolRecord** chain = chain_in_frame(frame, s->hash);
    // frame_free_symbols visits only chains whose bit is set, so a symbol linked without its bit
    // would not be freed. The 37 chains fit in the 64 bits.
    frame->used_chains |= std::uint64_t{1} << (s->hash % kFrameChains);
    s->next = *chain;
    *chain = s;
  } else {
    global_insert(engine().symbols.space->globals, s);
  }
  return 1;
}

}  // namespace

// System variables are refused but system routines are not, so a declaration can replace a
// built-in that is not running.
bool symbol_free_checked_refusal(SymbolRecord* s) {
  if ((s->kind & kSymSystem) && !is_routine(s)) {
    value_raise(err::kUndeclareSystemVariable, s->name);
    return false;
  }
  if (is_routine(s) && under_execution(s)) {
    value_raise(err::kUndeclareUnderExecution, s->name);
    return false;
  }
  return true;
}

void set_symbol_hooks(const SymbolHooks& hooks) { g_hooks = hooks; }
// The epoch must move because cached global answers point into the table of the previous space.
void set_current_symbols(SymbolSpace* space) {
  engine().symbols.space = space;
  symbols_changed(nullptr);
  symbol_top_changed();
}

// Null when there is no initial value or the conversion fails. declare_variable places the symbol
// all the same, and reading it then raises kSymbolNotInitialized.
ValueRecord* symbol_initial_value(TypeWord type, ValueRecord* initial) {
  if (!initial) return nullptr;
  ValueRecord* v = value_convert(type, initial);
  return v && v->shared() ? value_copy(v) : v;
}

SymbolRecord* symbol_chain_find(SymbolRecord* chain, const char* name) {
  for (; chain; chain = chain->next)
    if (compare_nocase(chain->name, name) == 0) return chain;
  return nullptr;
}

namespace {

// Gives a new variable symbol its type and value and places it.
SymbolRecord* declare_variable(bool global, SymbolRecord* s, TypeWord type, ValueRecord* initial,
                               AssignHook hook) {
  if (!s) {
    value_release(initial);
    return nullptr;
  }
  s->type = type;
  s->assign_hook = hook;
  s->value = symbol_initial_value(type, initial);
  return place(global, s) ? s : nullptr;
}

}  // namespace

SymbolRecord* symbol_new(const char* name, std::uint32_t kind) {
  SymbolRecord* s = symbol_alloc();
  if (!s) {
    value_raise(err::kOutOfMemory);
    return nullptr;
  }
  copy_name31(s->name, name);
  s->kind = kind;
  s->hash = name_hash(s->name);
  return s;
}

// One page of depth 0 fills all 8 entries, 1 << 3, so the first splits need no doubling of the
// directory.
GlobalSymbolTable* global_symtab_new() {
  auto* t = static_cast<GlobalSymbolTable*>(std::calloc(1, sizeof(GlobalSymbolTable)));
  SymbolPage* page = page_new(0);
  SymbolPage** dir = static_cast<SymbolPage**>(std::malloc(sizeof(SymbolPage*) * 8));
  if (!t || !page || !dir) {
    std::free(t);
    std::free(page);
    std::free(dir);
    value_raise(err::kOutOfMemory);
    return nullptr;
  }
  t->depth = 3;
  t->split_threshold = 25;
  for (int i = 0; i < 8; ++i) dir[i] = page;
  t->directory = dir;
  return t;
}

namespace {

// Distinct pages of the directory, each once, linked through walk_link.
SymbolPage* distinct_pages(GlobalSymbolTable* t) {
  // A page shallower than the directory sits in several entries, so marks keep it from being
  // listed twice; they stay set after a walk and are cleared first. The list lives in the pages,
  // so a nested walk of the same table would overwrite it.
  const std::size_t n = std::size_t{1} << t->depth;
  for (std::size_t i = 0; i < n; ++i) t->directory[i]->visited = 0;
  SymbolPage* head = nullptr;
  for (std::size_t i = 0; i < n; ++i) {
    SymbolPage* p = t->directory[i];
    if (p->visited) continue;
    p->visited = 1;
    p->walk_link = head;
    head = p;
  }
  return head;
}

}  // namespace

// Symbols go without checks, system ones included. Listing the distinct pages first keeps a page
// with several directory entries from being freed twice.
void global_symtab_free(GlobalSymbolTable* t) {
  if (!t) return;
  symbols_changed(nullptr);
  for (SymbolPage* p = distinct_pages(t); p;) {
    SymbolPage* next = p->walk_link;
    for (SymbolRecord* chain : p->chains) {
      while (chain) {
        SymbolRecord* n = chain->next;
        symbol_free(chain, false);
        chain = n;
      }
    }
    std::free(p);
    p = next;
  }
  std::free(t->directory);
  std::free(t);
  if (g_hooks.maxrows_forget) g_hooks.maxrows_forget();
}

// Stops with 0 as soon as routine returns 0; otherwise gives its last result, or 1 for an empty
// table. The next pointer is read after the call, so routine must not free or relink the symbol.
int global_symtab_walk(GlobalSymbolTable* t, int (*routine)(SymbolRecord*, void*), void* context) {
  int result = 1;
  for (SymbolPage* p = distinct_pages(t); p; p = p->walk_link)
    for (SymbolRecord* chain : p->chains)
      for (SymbolRecord* s = chain; s; s = s->next)
        if ((result = routine(s, context)) == 0) return 0;
  return result;
}

SymbolRecord* symbol_find(bool global_only, const char* name) {
  if (!engine().symbols.space || !engine().symbols.space->globals || !name) return nullptr;
  const std::uint32_t h = name_hash(name);
  if (!global_only && engine().symbols.space->top)
    if (SymbolRecord* s = symbol_chain_find(*chain_in_frame(engine().symbols.space->top, h), name)) return s;
  return symbol_chain_find(*chain_in_page(page_of(engine().symbols.space->globals, h), h), name);
}

namespace {

// The whole lookup, refreshing every part of the cache that is out of date.
SymbolRecord* symbol_find_cached_slow(const char* name, SymbolCache& cache) {
  if (!engine().symbols.space || !engine().symbols.space->globals || !name) return nullptr;
  constexpr std::uint64_t kNoFrameYet = ~std::uint64_t{0};  // no serial is ever this
  // Names are compared by address, so the text behind the pointer must not change while a cache
  // refers to it. Epoch 0 forces the global lookup below, as set_current_symbols has moved the
  // engine's epoch on.
  if (cache.name != name) {
    cache.name = name;
    cache.hash = name_hash(name);
    cache.globals_epoch = 0;
  }
  const std::uint32_t h = cache.hash;
  if (cache.globals_epoch != engine().symbols.globals_epoch) {
    cache.global = symbol_chain_find(*chain_in_page(page_of(engine().symbols.space->globals, h), h), name);
    cache.globals_epoch = engine().symbols.globals_epoch;
    // cache.symbol may be the old global, so a new global answer makes the frame part run as well.
    cache.frame_serial = kNoFrameYet;
  }
  // A call puts a new frame on top: the globals' answer stands, only the
  // frame needs a look.
  SymbolFrame* top = engine().symbols.space->top;
  const std::uint64_t serial = top ? top->serial : 0;
  // A cached local is looked up again even under an equal serial, since cache.symbol may belong to
  // another frame with that serial.
  if (cache.frame_serial != serial || cache.local_chain >= 0) {
    cache.symbol = cache.global;
    cache.local_chain = -1;
    const unsigned chain = h % kFrameChains;
    std::uint32_t depth = 0;
    for (SymbolRecord* s = top ? top->chains[chain] : nullptr; s; s = s->next, ++depth) {
      if (compare_nocase(s->name, name) == 0) {
        cache.symbol = s;
        // Chain and depth are what symbol_find_cached follows in whichever frame is on top: a
        // match on the third record of a chain gives depth 2.
        cache.local_chain = static_cast<std::int32_t>(chain);
        cache.local_depth = depth;
        break;
      }
    }
    cache.frame_serial = serial;
  }
  return cache.symbol;
}

}  // namespace

SymbolRecord* symbol_find_cached_refresh(const char* name, SymbolCache& cache) {
  return symbol_find_cached_slow(name, cache);
}

SymbolRecord* symbol_declare(bool global, const char* name, std::uint32_t kind, TypeWord type,
                             ValueRecord* initial, AssignHook hook) {
  return declare_variable(global, symbol_new(name, kind), type, initial, hook);
}

// If allocation fails, declare_variable still runs with null, because it is what releases initial.
SymbolRecord* symbol_declare_named(const NameNode* name, std::uint32_t kind, TypeWord type,
                                   ValueRecord* initial) {
  SymbolRecord* s = symbol_alloc();
  if (s) {
    std::memcpy(s->name, name->name, kNameBuffer);
    s->name[kNameMax] = '\0';
    s->kind = kind;
    s->hash = name->hash;
  } else {
    value_raise(err::kOutOfMemory);
  }
  return declare_variable(false, s, type, initial, nullptr);
}

SymbolRecord* symbol_declare_object(bool global, const char* name, std::uint32_t kind) {
  SymbolRecord* s = symbol_new(name, kind | kSymCursor);
  if (!s) return nullptr;
  return place(global, s) ? s : nullptr;
}

SymbolRecord* sysvar_declare_int(const char* name, std::uint32_t kind, std::int32_t value) {
  return symbol_declare(true, name, kind, type_word_of(SC_SIGNED, 4), value_new_signed(value), nullptr);
}

SymbolRecord* builtin_register(const char* name, void* handler) {
  SymbolRecord* s = symbol_new(name, kSymSystem | kSymFunction);
  if (!s) return nullptr;
  // Without kSymOwnsRoutine in its kind, the symbol's handler is not passed to free_unit_name when
  // the symbol is freed.
  s->handler = handler;
  return place(true, s) ? s : nullptr;
}

int symbol_insert(bool global, SymbolRecord* symbol) { return place(global, symbol); }

namespace {

// symbol_free without checks of a symbol that is not a variable.
void free_other_symbol(SymbolRecord* s) {
  if (is_routine(s)) {
    // Kept frames hold symbols of their own, so these go before the frame, and each frame is
    // unlinked before its release.
    while (SymbolFrame* f = s->kept_frames) {
      s->kept_frames = f->previous;
      frame_free_symbols(f);
      frame_release(f);
    }
    if ((s->kind & kSymConversion) && g_hooks.conversion_map_forget) g_hooks.conversion_map_forget(s);
    if (s->kind & kSymOwnsRoutine) {
      if (g_hooks.free_unit_name) g_hooks.free_unit_name(s->handler);
      if (s->body && g_hooks.procedure_release) g_hooks.procedure_release(s->body);
    }
    name_chain_free(s->parameters);
    word_chain_free(s->returns);
  } else if (s->kind & kSymCursor) {
    if (g_hooks.cursor_close) g_hooks.cursor_close(s);
  }
  symbol_release(s);
}

// A variable, the common case when a frame goes, costs no call.
inline void free_unchecked(SymbolRecord* s) {
  if (is_variable(s)) {
    value_release(s->value);
    symbol_release(s);
  } else {
    free_other_symbol(s);
  }
}

}  // namespace

// Spare locals have their own list and must not be in a chain too, or they would be freed twice.
// In the chain loop, used &= used - 1 drops the lowest set bit: 0b10010 visits chain 1, then chain
// 4.
void frame_free_symbols(SymbolFrame* f) {
  while (SymbolRecord* s = f->spare_locals) {
    f->spare_locals = s->next_parameter;
    free_unchecked(s);
  }
  f->locals = nullptr;
  for (std::uint64_t used = f->used_chains; used; used &= used - 1) {
    SymbolRecord*& chain = f->chains[__builtin_ctzll(used)];
    while (chain) {
      SymbolRecord* n = chain->next;
      free_unchecked(chain);
      chain = n;
    }
  }
  f->used_chains = 0;
}

int symbol_free(SymbolRecord* s, bool check) {
  if (check && !symbol_free_checked_refusal(s)) return 0;
  free_unchecked(s);
  return 1;
}

void symbol_remove_by_name(const char* name) {
  if (!engine().symbols.space || !engine().symbols.space->globals) return;
  const std::uint32_t h = name_hash(name);
  SymbolFrame* frame = engine().symbols.space->top;
  SymbolRecord** link = frame ? link_of(engine().symbols.space->globals, frame, name, h) : nullptr;
  if (!link || !*link) {
    // With frame null, the code below bumps the globals' epoch and lowers the page count instead
    // of giving the frame a new serial.
    frame = nullptr;
    link = link_of(engine().symbols.space->globals, nullptr, name, h);
  }
  SymbolRecord* s = *link;
  if (!s || !symbol_free_checked_refusal(s)) return;
  symbols_changed(frame);
  *link = s->next;
  if (!frame) --page_of(engine().symbols.space->globals, h)->count;
  symbol_free(s, false);
}

int symbol_assign(bool global_only, const char* name, ValueRecord* value) {
  SymbolRecord* s = symbol_find(global_only, name);
  if (!s) {
    value_raise(err::kNoSuchSymbol, name);
    value_release(value);
    return 0;
  }
  return symbol_assign_to(s, value);
}

// Takes over value: the refusals here release it, while after a failed conversion nothing is
// released, as value_convert is relied on to have consumed it.
int symbol_assign_to(SymbolRecord* s, ValueRecord* value) {
  if (value && value->shared()) value = value_copy(value);
  if (!value) return 0;
  if (value->storage() == SC_CURSOR) {
    if (!(s->kind & kSymCursor)) {
      value_raise(err::kSymbolNotCursor, s->name);
      value_release(value);
      return 0;
    }
    std::uint32_t cursor = 0;
    if (!value->null) std::memcpy(&cursor, value->data(), 4);
    if (s->cursor != cursor) {
      // The old cursor is closed while s still names it, and the new one gains its reference
      // before value is released, so it stays held throughout. Assigning the cursor s already has
      // skips both steps.
      if (s->cursor && g_hooks.cursor_close) g_hooks.cursor_close(s);
      s->cursor = cursor;
      if (cursor && runtime_hooks().cursor_add_ref) runtime_hooks().cursor_add_ref(cursor);
    }
    value_release(value);
    return 1;
  }
  if (!(s->kind & kSymWritable)) {
    value_raise(err::kSymbolNotWriteable, s->name);
    value_release(value);
    return 0;
  }
  ValueRecord* converted = value_convert(s->type, value);
  if (!converted) return 0;
  // The hook sees the converted value while the old one is still in s, so returning 0 refuses the
  // assignment and keeps the old value.
  if ((s->kind & kSymSystem) && s->assign_hook && !s->assign_hook(s, converted)) {
    value_release(converted);
    return 0;
  }
  value_release(s->value);
  s->value = converted;
  return 1;
}

int variable_increment(const char* name, int delta) {
  SymbolRecord* s = symbol_find(false, name);
  if (!s) {
    value_raise(err::kNoSuchSymbol, name);
    return 0;
  }
  return symbol_increment(s, delta);
}

int symbol_increment(SymbolRecord* s, int delta) {
  if (!(s->kind & kSymWritable)) {
    value_raise(err::kSymbolNotWriteable, s->name);
    return 0;
  }
  if (!s->value) {
    value_raise(err::kSymbolNotInitialized, s->name);
    return 0;
  }
  if (s->value->shared()) s->value = value_copy(s->value);
  ValueRecord* v = s->value;
  if (!v) return 0;
  const std::uint32_t w = v->length();
  if (v->storage() == SC_SIGNED && (w == 1 || w == 2 || w == 4)) {
    // The sum is formed in 64 bits and cut to the value's width, so it wraps: a 1-byte 127 plus 1
    // stores 0x80, which is -128.
    const std::int64_t x = value_get_integer(v) + delta;
    if (w == 1) {
      v->data()[0] = static_cast<std::uint8_t>(x);
    } else if (w == 2) {
      const std::uint16_t u = static_cast<std::uint16_t>(x);
      std::memcpy(v->data(), &u, 2);
    } else {
      const std::uint32_t u = static_cast<std::uint32_t>(x);
      std::memcpy(v->data(), &u, 4);
    }
    return 1;
  }
  if (v->storage() == SC_FLOAT && (w == 4 || w == 8)) {
    const double x = value_get_float(v) + delta;
    if (w == 4) {
      const float f = static_cast<float>(x);
      std::memcpy(v->data(), &f, 4);
    } else {
      std::memcpy(v->data(), &x, 8);
    }
    return 1;
  }
  value_raise(v->storage() == SC_FLOAT ? err::kNotImplemented : err::kIllegalUnaryCombination, s->name);
  return 0;
}

ValueRecord* symbol_value(SymbolRecord* s) {
  // Tested first, so a cursor symbol yields a cursor reference whatever other kind bits it has.
  if (s->kind & kSymCursor) return value_new_cursor_ref(s->cursor);
  if (!is_variable(s)) {
    value_raise(err::kSymbolNotReadable, s->name);
    return nullptr;
  }
  if (!s->value) {
    value_raise(err::kSymbolNotInitialized, s->name);
    return nullptr;
  }
  return value_copy(s->value);
}

}  // namespace brenvox
