// The words that name an input field in its messages, so that a clerk
// told "Campo obbligatorio" knows which field: the caption of the label
// placed just above the field or just left of it, else the field's help
// text; empty when it has neither.
#pragma once

#include <string>

namespace brenvox::fendrix {

class InputField;

std::string field_label(const InputField& field);

}  // namespace brenvox::fendrix
