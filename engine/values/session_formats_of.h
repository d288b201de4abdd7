// What a dataserver needs of a session's formats to convert in a query as
// the session itself would.
#pragma once

#include "engine/values/format_params.h"
#include "engine/wire/session_formats.h"

namespace brenvox {

// The block's justification, fill, number and money formats, with this
// process's time zone.
wire::SessionFormats session_formats_of(const FormatParameterBlock& block);

}  // namespace brenvox
