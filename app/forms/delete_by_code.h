// Cut on the master-data forms that delete by code: one question naming the
// record, then one delete by its numeric key, run at once and checked
// (records::run_checked; the query control shows the engine's error). A key that is
// empty or not a plain number sends nothing, so no typed text ever becomes
// part of the statement. The form stays as it was.
#pragma once

#include <string_view>

#include "app/forms/master_form_table.h"

namespace brenvox::forms {
class Application;
}
namespace brenvox::corvinde {
class QueryControl;
}

namespace tavrel::forms {

// `shown_code` is the code as the form shows it, `key` the key field's
// typed text. True when the delete ran without an engine error.
bool delete_by_code(brenvox::forms::Application& app, brenvox::corvinde::QueryControl& control,
                    const DeleteByCode& rule, std::string_view shown_code, std::string_view key);

}  // namespace tavrel::forms
