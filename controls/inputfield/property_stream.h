// The input field's property stream: the bytes the host keeps as a field's
// design data, 18 items in a fixed order, little-endian, with no version or
// extent. Reading is fed bytes and checks every length before use.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "controls/inputfield/field_properties.h"

namespace brenvox::fendrix {

std::string write_property_stream(const FieldProperties& properties);

// Nothing, with the cause in *error, for a stream that is cut short, names
// another font class or has bytes left over.
std::optional<FieldProperties> read_property_stream(std::string_view bytes, std::string* error = nullptr);

}  // namespace brenvox::fendrix
