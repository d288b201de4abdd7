// Lifetime of values: copy, free and release with the references a value
// holds (cursor states, local large objects), value lists, name and word
// chains, and the chain of submitted items of a program frame.
#pragma once

#include <cstdint>

#include "engine/values/value.h"

namespace brenvox {

// A new owned record with the same type, NULL indicator and data; a non-NULL
// cursor or locally held long value gains one reference. Null for null.
ValueRecord* value_copy(const ValueRecord* v);
// As value_copy; when the copy cannot be made the source is released.
ValueRecord* value_copy_or_free(ValueRecord* v);
// value_free (below) when the record has references or data of its own or
// the cache does not take it.
void value_free_slow(ValueRecord* v);
// Drops the value's references and frees it, whatever its ownership flag.
// Inline: a number result goes back to the cache in a few stores.
inline void value_free(ValueRecord* v) {
#ifndef BRENVOX_SYSTEM_MALLOC
  ValueRecordCache& cache = tls_value_cache;
  if (v && !v->external && v->storage() != SC_CURSOR && cache.reaper_armed && cache.count < kValueCacheLimit) {
    *reinterpret_cast<ValueRecord**>(v) = cache.head;
    cache.head = v;
    ++cache.count;
    return;
  }
#endif
  value_free_slow(v);
}
// What every consumer of a value calls: frees owned values, leaves shared
// (constant or lent) ones alone. Inline: most values handed on are shared.
inline void value_release(ValueRecord* v) {
  if (v && !v->shared()) value_free(v);
}

// Long-value descriptors: flag 1 at offset 2 marks a local large object
// whose handle is at offset 24 (big-endian).
void long_ref_acquire(const std::uint8_t* descriptor);
void long_ref_release(const std::uint8_t* descriptor);

struct ValueListNode {
  ValueListNode* next;
  ValueRecord* value;  // may be null
};

// Frees every value that is not shared, then every node.
void value_list_free(ValueListNode* list);
// Unlinks and frees the first node and returns its value; null when empty.
ValueRecord* value_list_pop(ValueListNode** head);
// Puts the value in front; 1. When no node can be made the value is
// released, the whole list freed, the head emptied and 0 returned.
int value_list_push(ValueListNode** head, ValueRecord* value);

// Items submitted for a program frame: the values are freed with value_free.
void item_chain_pop(ValueListNode** head);
void item_chain_free(ValueListNode** head);

struct NameNode {
  NameNode* next;
  std::uint32_t word;
  // name_hash of the name as a symbol keeps it (its first kNameMax
  // characters), so that a symbol made from the node needs no hashing.
  std::uint32_t hash;
  // Any length; its block holds at least kNameBuffer bytes, zero past the
  // text, so that a symbol takes the first kNameMax characters in one copy.
  char* name;
};

struct WordNode {
  WordNode* next;
  std::uint32_t word;
};

// One node, stored through link when given; null after "Out of memory".
NameNode* name_node_new(NameNode** link, std::uint32_t word, const char* name);
WordNode* word_node_new(WordNode** link, std::uint32_t word);
// Node-by-node copies; null for an empty chain or after "Out of memory"
// (nothing partial is returned).
NameNode* name_chain_copy(const NameNode* chain);
WordNode* word_chain_copy(const WordNode* chain);
void name_chain_free(NameNode* chain);
void word_chain_free(WordNode* chain);

}  // namespace brenvox
