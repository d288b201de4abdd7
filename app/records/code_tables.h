// The code tables' rules on the data forms: a new record may not take a
// code its table holds already, and a code that other rows use may not be
// deleted. Each check reads the database through the form's query control
// and tells the user, in a message box, why the step is refused. Which
// tables are code tables, and which rows use their codes, is
// app/database/code_keys.h's to say.
#pragma once

#include <string>
#include <string_view>

namespace brenvox::forms {
class Application;
}
namespace brenvox::corvinde {
class QueryControl;
}

namespace tavrel::records {

class DataForm;

// On a form about to insert a new record of a code table: true, after
// telling the user, when the typed code is taken already.
bool refuse_taken_code(DataForm& form);

// Before the record of `key_column` ("TABLE.COLUMN") with the code typed
// as `code` is deleted: true, after telling the user which rows use it,
// when rows of other tables hold the code, or when they cannot be counted.
// A code that is not a plain number is left to the delete, which sends
// nothing for it.
bool refuse_code_in_use(brenvox::forms::Application& app, brenvox::corvinde::QueryControl& control,
                        std::string_view key_column, std::string_view code);

}  // namespace tavrel::records
