// Converted long values kept between the runs of an INSERT.
#include "engine/sql/kept_long_conversions.h"

#include <array>
#include <cstring>
#include <unordered_map>
#include <vector>

#include "engine/cursors/remote_long_values.h"
#include "engine/values/litcalc.h"
#include "engine/values/runtime_hooks.h"
#include "engine/values/value_lifetime.h"
#include "engine/wire/long_value_request.h"

namespace brenvox::sql {

namespace {

struct KeptConversion {
  TypeWord target = 0;
  std::uint64_t operand = 0;  // the operand's type, length and bytes, summed
  std::array<std::uint8_t, wire::kLongDescriptorBytes> descriptor{};
  // A long operand's descriptor, whose object is held while the value
  // made from it is kept: its sum names the object, which cannot change
  // nor be made again for other bytes while it is held.
  std::array<std::uint8_t, wire::kLongDescriptorBytes> source{};
  bool long_source = false;
};

struct KeptConversions {
  const void* statement = nullptr;
  std::vector<KeptConversion> values;  // by conversion number; target 0 for none
};

// By session: sessions take turns between the runs of their statements.
// Never destroyed: the library lets go of it at its shutdown, which may
// come after the exit of the process destroyed its static objects.
std::unordered_map<const void*, KeptConversions>& kept_conversions() {
  static auto* k = new std::unordered_map<const void*, KeptConversions>;
  return *k;
}

void release_slot(KeptConversion& v) {
  if (v.target) long_ref_release(v.descriptor.data());
  if (v.long_source) long_ref_release(v.source.data());
  v = KeptConversion{};
}

void release_kept(KeptConversions& k) {
  for (KeptConversion& v : k.values) release_slot(v);
  k.values.clear();
}

std::uint64_t conversion_operand_sum(const ValueRecord* v) {
  std::uint64_t h = 1469598103934665603ull;
  const auto mix = [&h](std::uint8_t b) { h = (h ^ b) * 1099511628211ull; };
  for (int i = 0; i < 4; ++i) mix(static_cast<std::uint8_t>(v->type >> (8 * i)));
  mix(v->null ? 1 : 0);
  const std::uint32_t n = v->null ? 0 : v->length();
  for (int i = 0; i < 4; ++i) mix(static_cast<std::uint8_t>(n >> (8 * i)));
  for (std::uint32_t i = 0; i < n; ++i) mix(v->data()[i]);
  return h;
}

bool long_type(TypeWord type) {
  const unsigned storage = type_storage(type);
  return storage == SC_LONGBIN || storage == SC_LONGCHAR;
}

// A value of its own that refers to the kept bytes.
ValueRecord* value_of_kept(const KeptConversion& k) {
  ValueRecord* v = value_new_long(type_storage(k.target) == SC_LONGBIN);
  if (!v) return nullptr;
  v->type = k.target;
  std::memcpy(v->data(), k.descriptor.data(), k.descriptor.size());
  long_ref_acquire(v->data());
  return v;
}

}  // namespace

void converted_long_values_attach(const void* session, const void* statement) {
  KeptConversions& k = kept_conversions()[session];
  if (k.statement == statement) return;
  release_kept(k);
  k.statement = statement;
}

void converted_long_values_drop(const void* session) {
  auto& all = kept_conversions();
  const auto it = all.find(session);
  if (it == all.end()) return;
  release_kept(it->second);
  all.erase(it);
}

void converted_long_values_forget() { kept_conversions().clear(); }

ValueRecord* converted_long_value(const void* session, std::size_t n, TypeWord target, const ValueRecord* operand,
                                  bool keep) {
  auto& all = kept_conversions();
  const auto it = all.find(session);
  // A long operand's sum covers its descriptor, which names its bytes.
  const bool keepable = it != all.end();
  const std::uint64_t sum = keepable ? conversion_operand_sum(operand) : 0;
  if (keepable) {
    const std::vector<KeptConversion>& values = it->second.values;
    if (n < values.size() && values[n].target == target && values[n].operand == sum) return value_of_kept(values[n]);
  }
  ValueRecord* converted = value_convert(target, value_copy(operand));
  if (!converted || !keep || !keepable || converted->null || !long_type(converted->type) ||
      wire::long_field32(converted->data(), wire::kLongLengthAt) <= wire::kLongStepwiseAbove)
    return converted;
  // A long operand converted to the other long kind without new bytes is
  // the operand's own value, which goes up as an operand.
  const bool long_operand = long_type(operand->type) && !operand->null;
  if (long_operand && std::memcmp(converted->data(), operand->data(), wire::kLongDescriptorBytes) == 0)
    return converted;
  std::vector<KeptConversion>& values = it->second.values;
  if (values.size() <= n) values.resize(n + 1);
  KeptConversion& slot = values[n];
  release_slot(slot);
  slot.target = target;
  slot.operand = sum;
  std::memcpy(slot.descriptor.data(), converted->data(), slot.descriptor.size());
  long_ref_acquire(slot.descriptor.data());
  if (long_operand) {
    std::memcpy(slot.source.data(), operand->data(), slot.source.size());
    long_ref_acquire(slot.source.data());
    slot.long_source = true;
  }
  return converted;
}

KeptSegment send_converted_segment(const void* session, const OpenDatabaseEntry* database) {
  auto& all = kept_conversions();
  const auto it = all.find(session);
  if (it == all.end()) return KeptSegment::none_needed;
  for (KeptConversion& v : it->second.values) {
    if (!v.target || !blob_needs_transfer(database, v.descriptor.data())) continue;
    wire::ErrorOrigin origin;
    if (const ErrorCode e = blob_transfer_segment(database, v.descriptor.data(), &origin)) {
      value_raise(e);
      return KeptSegment::failed;
    }
    return KeptSegment::sent;
  }
  return KeptSegment::none_needed;
}

}  // namespace brenvox::sql
