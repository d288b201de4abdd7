/*
 * Reads and writes single text items of environment stores. Each built-in reads its arguments, has
 * store_of choose the store from the name, and calls the routine for the loaded local or global
 * store, or opens another store file for that one access. Each way leaves one ErrorWord, so errors
 * are raised in one place after the switch, with the store name as their text.
 */
#include "engine/builtins/env_functions.h"

#include <cstdlib>
#include <cstring>
#include <string>

#include "engine/base/error_codes.h"
#include "engine/base/names.h"
#include "engine/envstore/env_store.h"
#include "engine/localfiles/file_errors.h"

namespace brenvox {

namespace {

enum class Store { local, global, named };

// No name (empty or NULL) and the local store's own name mean the local
// store.
Store store_of(const std::string& name) {
  if (name.empty()) return Store::local;
  // The local store is tried before the global one, so it wins if both have the same name.
  if (*env_name() != '\0' && compare_nocase(name.c_str(), env_name()) == 0) return Store::local;
  if (*genv_name() != '\0' && compare_nocase(name.c_str(), genv_name()) == 0) return Store::global;
  return Store::named;
}

// Reads or writes one item of a store file opened for this access only.
template <typename Access>
ErrorWord with_named_store(const std::string& name, Access access) {
  ErrorWord result = 0;
  EnvironmentRecord* store = env_open_store(name.c_str(), std::malloc, std::free, &result);
  // The open error is already in result. Once open, the store is closed below even when access
  // fails.
  if (store == nullptr) return result;
  result = access(store);
  env_close_store(store);
  return result;
}

// The store name argument; a NULL of any type reads as no name.
int store_name_arg(ValueListNode* node, std::string* out) {
  // Caught before builtin_name_arg, so that a NULL goes on as an empty name and ends up at the
  // local store.
  if (node && node->value && node->value->is_null()) {
    out->clear();
    return 1;
  }
  return builtin_name_arg(node, out);
}

}  // namespace

ValueRecord* builtin_getenv(ValueListNode* list) {
  ArgList args(list);
  std::string name;
  std::int16_t item = 0;
  if (!args.expect(2, 2) || !store_name_arg(args.at(0), &name) || !builtin_smint_arg(args.at(1), &item))
    return nullptr;
  char buf[kEnvTextMax + 1] = {};
  ErrorWord result;
  switch (store_of(name)) {
    case Store::local: result = env_get_text(item, buf, sizeof buf); break;
    case Store::global: result = genv_get_text(item, buf, sizeof buf); break;
    default:
      result = with_named_store(name, [&](EnvironmentRecord* store) {
        return env_store_get_text(store, item, buf, sizeof buf);
      });
      break;
  }
  // Tested before the general error check, so an absent item gives a NULL text and raises nothing.
  if (error_code_of(result) == err::kStoreItemNotFound) return new_null_varchar(kEnvTextMax);
  if (error_code_of(result) < 0) {
    raise_packed(result, name.c_str());
    return nullptr;
  }
  return new_varchar(buf, std::strlen(buf));
}

ValueRecord* builtin_putenv(ValueListNode* list) {
  ArgList args(list);
  std::string name, text;
  std::int16_t item = 0;
  if (!args.expect(3, 3) || !store_name_arg(args.at(0), &name) ||
      !builtin_smint_arg(args.at(1), &item) || !builtin_name_arg(args.at(2), &text))
    return nullptr;
  ErrorWord result;
  switch (store_of(name)) {
    case Store::local: result = env_put_text(item, text.c_str()); break;
    case Store::global: result = genv_put_text(item, text.c_str()); break;
    default:
      result = with_named_store(name, [&](EnvironmentRecord* store) {
        return env_store_put_text(store, item, text.c_str());
      });
      break;
  }
  // No value is returned either way: a caller learns of a failure from the raised error alone.
  if (error_code_of(result) < 0) raise_packed(result, name.c_str());
  return nullptr;
}

}  // namespace brenvox
