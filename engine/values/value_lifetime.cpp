/*
 * Copies and frees value records and keeps the lists and chains that hold them. A copy takes a
 * reference on the cursor or local large object its data names, and the slow free gives it back,
 * so the two switches on storage must cover the same cases. References are counted through
 * runtime_hooks, and an unset hook is skipped. Value lists and item chains draw their cells from
 * one per-thread stack of spares, while name and word nodes come straight from engine_alloc.
 */
#include "engine/values/value_lifetime.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "engine/base/names.h"
#include "engine/memory/memory.h"
#include "engine/values/long_descriptor.h"
#include "engine/values/runtime_hooks.h"

namespace brenvox {

namespace {

// Copies the four bytes out, so the data need not be aligned for a 32-bit read. The caller has
// already checked for NULL and for cursor storage.
std::uint32_t cursor_handle(const ValueRecord* v) {
  std::uint32_t h;
  std::memcpy(&h, v->data(), 4);
  return h;
}

void take_references(const ValueRecord* v) {
  // A NULL record holds no reference, so its data is not read as a handle.
  if (v->null) return;
  switch (v->storage()) {
    case SC_CURSOR:
      if (runtime_hooks().cursor_add_ref) runtime_hooks().cursor_add_ref(cursor_handle(v));
      break;
    case SC_LONGBIN:
    case SC_LONGCHAR:
      long_ref_acquire(v->data());
      break;
    default:
      break;
  }
}

void drop_references(const ValueRecord* v) {
  if (v->null) return;
  switch (v->storage()) {
    case SC_CURSOR:
      if (runtime_hooks().cursor_drop_ref) runtime_hooks().cursor_drop_ref(cursor_handle(v));
      break;
    case SC_LONGBIN:
    case SC_LONGCHAR:
      long_ref_release(v->data());
      break;
    default:
      break;
  }
}

}  // namespace

void long_ref_acquire(const std::uint8_t* descriptor) {
  if (long_descriptor_is_local(descriptor) && runtime_hooks().lob_add_use)
    runtime_hooks().lob_add_use(long_descriptor_handle(descriptor));
}

void long_ref_release(const std::uint8_t* descriptor) {
  if (long_descriptor_is_local(descriptor) && runtime_hooks().lob_release)
    runtime_hooks().lob_release(long_descriptor_handle(descriptor));
}

ValueRecord* value_copy(const ValueRecord* v) {
  if (!v) return nullptr;
  // The data copied below is as long as the source's, which relies on the new record having the
  // same type.
  ValueRecord* c = value_new(v->type);
  if (!c) return nullptr;
  c->null = v->null;
  // Numbers are the usual copy: a fixed-size copy avoids the library call.
  const std::uint32_t n = v->length();
  if (n == 4) std::memcpy(c->data(), v->data(), 4);
  else if (n == 8) std::memcpy(c->data(), v->data(), 8);
  else std::memcpy(c->data(), v->data(), n);
  // Comes last because it reads the NULL indicator and the handle from the copy itself.
  take_references(c);
  return c;
}

ValueRecord* value_copy_or_free(ValueRecord* v) {
  ValueRecord* c = value_copy(v);
  // A shared source stays alive even here, since value_release leaves it alone.
  if (!c) value_release(v);
  return c;
}

void value_free_slow(ValueRecord* v) {
  if (!v) return;
  // Must precede the disposal, as the handle is read from the record's own data.
  drop_references(v);
  value_record_dispose(v);
}

namespace {

#ifndef BRENVOX_SYSTEM_MALLOC
// List cells live for one statement or one output item; a few kept spare
// spare the size-class pool from being made and released for each.
constexpr unsigned kSpareCellLimit = 64;
// Both variables belong to one thread and need no lock; a cell freed on another thread joins that
// thread's spares.
thread_local ValueListNode* tls_spare_cells = nullptr;
thread_local unsigned tls_spare_cell_count = 0;
#endif

ValueListNode* list_cell_alloc() {
#ifndef BRENVOX_SYSTEM_MALLOC
  // A reused cell still carries its old next and value, so the caller must set both.
  if (ValueListNode* c = tls_spare_cells) {
    tls_spare_cells = c->next;
    --tls_spare_cell_count;
    return c;
  }
#endif
  return static_cast<ValueListNode*>(engine_alloc(sizeof(ValueListNode)));
}

void list_cell_free(ValueListNode* c) {
#ifndef BRENVOX_SYSTEM_MALLOC
  // With 64 cells already spare, the next one goes to engine_free.
  if (tls_spare_cell_count < kSpareCellLimit) {
    c->next = tls_spare_cells;
    tls_spare_cells = c;
    ++tls_spare_cell_count;
    return;
  }
#endif
  engine_free(c);
}

}  // namespace

void value_list_free(ValueListNode* list) {
  while (list) {
    // Read before the cell is freed, because list_cell_free may overwrite next to link the cell
    // among the spares.
    ValueListNode* next = list->next;
    value_release(list->value);
    list_cell_free(list);
    list = next;
  }
}

ValueRecord* value_list_pop(ValueListNode** head) {
  ValueListNode* node = *head;
  if (!node) return nullptr;
  *head = node->next;
  ValueRecord* v = node->value;
  list_cell_free(node);
  return v;
}

// Takes over an owned value whether it succeeds or fails, so the caller must not release it
// afterwards.
int value_list_push(ValueListNode** head, ValueRecord* value) {
  auto* node = list_cell_alloc();
  if (!node) {
    value_raise(err::kOutOfMemory);
    value_release(value);
    value_list_free(*head);
    *head = nullptr;
    return 0;
  }
  node->next = *head;
  node->value = value;
  *head = node;
  return 1;
}

void item_chain_pop(ValueListNode** head) {
  ValueListNode* node = *head;
  if (!node) return;
  *head = node->next;
  // Unlike value_list_free, this frees the value even when it is marked shared.
  value_free(node->value);
  list_cell_free(node);
}

void item_chain_free(ValueListNode** head) {
  while (*head) item_chain_pop(head);
}

NameNode* name_node_new(NameNode** link, std::uint32_t word, const char* name) {
  auto* node = static_cast<NameNode*>(engine_alloc(sizeof(NameNode)));
  const std::size_t length = name ? std::strlen(name) : 0;
  char* copy = name ? static_cast<char*>(engine_calloc(std::max(length + 1, kNameBuffer), 1)) : nullptr;
  if (copy) std::memcpy(copy, name, length);
  // Either allocation may have failed alone, so both pointers are handed back together.
  if (!node || (name && !copy)) {
    engine_free(node);
    engine_free(copy);
    value_raise(err::kOutOfMemory);
    return nullptr;
  }
  node->next = nullptr;
  node->word = word;
  node->hash = 0;
  if (name) {
    // The hash is taken from the shortened name, so two names that differ only past that length
    // get the same hash.
    char symbol_name[kNameBuffer];
    copy_name31(symbol_name, name);
    node->hash = name_hash(symbol_name);
  }
  node->name = copy;
  // Written on success alone; after a failure the chain still ends in null.
  if (link) *link = node;
  return node;
}

WordNode* word_node_new(WordNode** link, std::uint32_t word) {
  auto* node = static_cast<WordNode*>(engine_alloc(sizeof(WordNode)));
  if (!node) {
    value_raise(err::kOutOfMemory);
    return nullptr;
  }
  node->next = nullptr;
  node->word = word;
  if (link) *link = node;
  return node;
}

NameNode* name_chain_copy(const NameNode* chain) {
  NameNode* head = nullptr;
  // Points at the field that receives the next node, which keeps the order without a search for
  // the tail.
  NameNode** link = &head;
  for (; chain; chain = chain->next) {
    NameNode* node = name_node_new(link, chain->word, chain->name);
    if (!node) {
      name_chain_free(head);
      return nullptr;
    }
    link = &node->next;
  }
  return head;
}

WordNode* word_chain_copy(const WordNode* chain) {
  WordNode* head = nullptr;
  WordNode** link = &head;
  for (; chain; chain = chain->next) {
    WordNode* node = word_node_new(link, chain->word);
    if (!node) {
      word_chain_free(head);
      return nullptr;
    }
    link = &node->next;
  }
  return head;
}

void name_chain_free(NameNode* chain) {
  while (chain) {
    NameNode* next = chain->next;
    engine_free(chain->name);
    engine_free(chain);
    chain = next;
  }
}

void word_chain_free(WordNode* chain) {
  while (chain) {
    WordNode* next = chain->next;
    engine_free(chain);
    chain = next;
  }
}

}  // namespace brenvox
