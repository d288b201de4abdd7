// Loading libpq and resolving its functions.
#include "dataserver/store/postgresql/libpq_library.h"

#include <dlfcn.h>

#include <cassert>

namespace dataserver::postgresql {

namespace {

struct Loaded {
  std::optional<LibpqFunctions> functions;
  std::string message;
};

// Made once, by whichever thread connects first.
const Loaded& loaded() {
  static const Loaded once = [] {
    Loaded l;
    l.functions = load_libpq_from(kLibpqFile, &l.message);
    return l;
  }();
  return once;
}

}  // namespace

std::optional<LibpqFunctions> load_libpq_from(const char* file, std::string* message) {
  const std::string cannot = std::string("the PostgreSQL client library ") + file + " cannot be used: ";
  // Local, so its symbols never stand in for those of a libpq the program
  // may link itself.
  void* handle = ::dlopen(file, RTLD_NOW | RTLD_LOCAL);
  if (!handle) {
    *message = cannot + ::dlerror();
    return std::nullopt;
  }
  LibpqFunctions f;
  const char* missing = nullptr;
#define DATASERVER_LIBPQ_RESOLVE(name)                                        \
  if (!missing) {                                                             \
    f.name = reinterpret_cast<decltype(f.name)>(::dlsym(handle, #name));      \
    if (!f.name) missing = #name;                                             \
  }
  DATASERVER_LIBPQ_FUNCTIONS(DATASERVER_LIBPQ_RESOLVE)
#undef DATASERVER_LIBPQ_RESOLVE
  if (missing) {
    *message = cannot + "it has no function " + missing + " (a release too old?)";
    ::dlclose(handle);
    return std::nullopt;
  }
  return f;
}

bool load_libpq(std::string* message) {
  const Loaded& l = loaded();
  if (!l.functions) *message = l.message;
  return l.functions.has_value();
}

const LibpqFunctions& libpq() {
  const Loaded& l = loaded();
  assert(l.functions);
  return *l.functions;
}

}  // namespace dataserver::postgresql
