#include "dataserver/store/conversion_warnings.h"

#include <string>

namespace dataserver::store {
namespace {

thread_local brenvox::ErrorCode tls_warning = 0;

}  // namespace

void note_conversion_warning(brenvox::ErrorCode code) {
  if (code > 0) tls_warning = code;
}

brenvox::ErrorCode take_conversion_warning() {
  const brenvox::ErrorCode code = tls_warning;
  tls_warning = 0;
  return code;
}

brenvox::ErrorCode conversion_warning_of(std::string_view message) {
  if (message.substr(0, kConversionWarningPrefix.size()) != kConversionWarningPrefix) return 0;
  message.remove_prefix(kConversionWarningPrefix.size());
  // Only the warnings a conversion gives; anything else is no note of ours.
  for (const brenvox::ErrorCode code : {brenvox::err::kScaleTooLarge, brenvox::err::kValueTruncated})
    if (message == std::to_string(code)) return code;
  return 0;
}

}  // namespace dataserver::store
