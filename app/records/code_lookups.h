// Code lookups: the description of a coded field and the copies of further
// columns of its code row into other fields (DecodeField), the next free
// code of a code column (NextCode), and the code-table form opened for a
// field that wants a code picked (OpenCodeTableForm; the pick comes back
// through LoadRecord). They show no message of their own: the query control
// reports engine errors itself.
#pragma once

#include <string>
#include <string_view>

#include "controls/common/form_value.h"

namespace brenvox::fendrix {
class InputField;
}
namespace brenvox::forms {
class Application;
}

namespace tavrel::records {

class DataForm;
struct ModuleState;

// Looks the field's code up in its code table (Codice, Decodifica), shows
// the described columns in its valdecod and copies the columns its Default
// pairs name into empty fields of the same array, giving the last visible
// one the focus and a queued Enter. A master field whose Codice names
// validity columns finds only rows valid on the form's reference date.
void DecodeField(brenvox::fendrix::InputField& field, DataForm& form);

// The next free code of `column` (table "." column): the largest code plus
// one, a Double. A column whose codes are kept as text (letters, CHAR
// padding, leading zeros) gives its largest code read as a number plus one,
// as text with leading zeros to the column's width. 0 after an engine error
// or an answer other than one row.
brenvox::controls::FormValue NextCode(ModuleState& state, std::string_view column);

// Opens a new, cleared instance of the form of a code table so that the user
// can pick a code: `table` is upper-cased in place; an unknown table opens
// nothing. LookupMode is set in either case.
void OpenCodeTableForm(brenvox::forms::Application& app, ModuleState& state, std::string& table);

}  // namespace tavrel::records
