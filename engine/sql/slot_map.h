// The planner's small tables keyed by table slot (or by a pair of slots):
// a vector kept in key order. A query block has a few tables, so a short
// search costs less than the node a tree map allocates for every entry,
// walks still visit the entries in key order, and the first entries need
// no allocation at all.
#pragma once

#include <algorithm>
#include <bitset>
#include <cstdint>
#include <initializer_list>
#include <tuple>
#include <utility>

#include "engine/sql/small_vector.h"

namespace brenvox::sql {

template <typename Key, typename Value>
class SlotMap {
 public:
  using Entry = std::pair<Key, Value>;

  SlotMap() = default;
  SlotMap(std::initializer_list<Entry> entries) {
    for (const Entry& e : entries) emplace(e.first, e.second);
  }

  Value* find(const Key& key) {
    const auto it = lower_bound(key);
    return it != entries_.end() && it->first == key ? &it->second : nullptr;
  }
  const Value* find(const Key& key) const { return const_cast<SlotMap*>(this)->find(key); }
  bool contains(const Key& key) const { return find(key) != nullptr; }

  // The key's value, a default one added when it has none. Adding moves
  // the other entries: a reference into the map holds until the next add.
  Value& operator[](const Key& key) {
    const auto it = lower_bound(key);
    if (it != entries_.end() && it->first == key) return it->second;
    // A new last key, the common case, is built in its place.
    if (it == entries_.end())
      return entries_.emplace_back(std::piecewise_construct, std::forward_as_tuple(key), std::forward_as_tuple()).second;
    return entries_.insert(it, Entry{key, Value{}})->second;
  }

  // False when the key has a value already (which stays).
  bool emplace(const Key& key, Value value) {
    const auto it = lower_bound(key);
    if (it != entries_.end() && it->first == key) return false;
    if (it == entries_.end())
      entries_.emplace_back(key, std::move(value));
    else
      entries_.insert(it, Entry{key, std::move(value)});
    return true;
  }

  void erase(const Key& key) {
    const auto it = lower_bound(key);
    if (it != entries_.end() && it->first == key) entries_.erase(it);
  }

  bool empty() const { return entries_.empty(); }
  std::size_t size() const { return entries_.size(); }
  auto begin() { return entries_.begin(); }
  auto end() { return entries_.end(); }
  auto begin() const { return entries_.begin(); }
  auto end() const { return entries_.end(); }
  const Entry& back() const { return entries_.back(); }

 private:
  Entry* lower_bound(const Key& key) {
    return std::lower_bound(entries_.begin(), entries_.end(), key,
                            [](const Entry& e, const Key& k) { return e.first < k; });
  }

  SmallVector<Entry, 4> entries_;
};

// A set of a statement's table slots (at most 256).
class SlotSet {
 public:
  static constexpr std::size_t kCapacity = 256;
  void insert(std::uint16_t slot) {
    if (slot < kCapacity) bits_.set(slot);
  }
  bool contains(std::uint16_t slot) const { return slot < kCapacity && bits_.test(slot); }

 private:
  std::bitset<kCapacity> bits_;
};

}  // namespace brenvox::sql
