/*
 * Built-ins that check their argument count, then read the clock or ask the builtin host through
 * hooks that may be absent.
 */
#include "engine/builtins/time_functions.h"

#include <string>

#include "engine/builtins/builtin_host.h"
#include "engine/datetime/storage.h"
#include "platform/clock/clock.h"

namespace brenvox {

ValueRecord* builtin_now(ValueListNode* list) {
  ArgList args(list);
  if (!args.expect(0, 0)) return nullptr;
  ValueRecord* v = value_new(type_word_of(SC_TIMESTAMP, kTimestampBytes));
  if (v != nullptr) timestamp_to_bytes(clock_ms(), v->data());
  return v;
}

ValueRecord* builtin_yield(ValueListNode* list) {
  ArgList args(list);
  if (!args.expect(0, 0)) return nullptr;
  // Without this hook the call does nothing; either way it returns null and raises no error
  // itself.
  if (builtin_host().request_stop != nullptr) builtin_host().request_stop();
  return nullptr;
}

ValueRecord* builtin_exists(ValueListNode* list) {
  ArgList args(list);
  std::string name;
  if (!args.expect(1, 1) || !builtin_name_arg(args.first(), &name)) return nullptr;
  // A host without symbol_exists gives false for any name, not an error.
  bool found = builtin_host().symbol_exists != nullptr && builtin_host().symbol_exists(name.c_str());
  return value_new_boolean(found ? 1 : 0);
}

}  // namespace brenvox
