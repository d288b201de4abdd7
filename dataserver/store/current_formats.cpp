/*
 * Keeps one borrowed formats pointer per thread, so the formats set must outlive their use there
 * or be replaced first. The fallback formats are built once, on first use, and shared by all
 * threads.
 */
#include "dataserver/store/current_formats.h"

#include "engine/values/format_params.h"
#include "engine/values/session_formats_of.h"

namespace dataserver::store {
namespace {

thread_local const brenvox::wire::SessionFormats* tls_current_formats = nullptr;

}  // namespace

const brenvox::wire::SessionFormats* current_formats() { return tls_current_formats; }

void set_current_formats(const brenvox::wire::SessionFormats* formats) { tls_current_formats = formats; }

const brenvox::wire::SessionFormats& default_formats() {
  static const brenvox::wire::SessionFormats defaults = [] {
    brenvox::FormatParameterBlock b{};
    brenvox::format_params_defaults(b);
    return brenvox::session_formats_of(b);
  }();
  return defaults;
}

}  // namespace dataserver::store
