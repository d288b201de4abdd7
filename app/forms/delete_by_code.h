// Cut on the master-data forms that delete by code: one question naming the
// record, then one delete by its numeric key, run at once and checked
// (records::run_checked; the query control shows the engine's error). The
// rows of the record's detail grids go with it, first, in the same
// transaction. A key that is empty or not a plain number (no record loaded)
// sends nothing, so no typed text ever becomes part of the statement. The
// form stays as it was.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "app/forms/master_form_table.h"

namespace brenvox::forms {
class Application;
}
namespace brenvox::corvinde {
class QueryControl;
}

namespace tavrel::master_data {

// `shown_record` names the record as the form shows it, `key` is the key
// field's typed text, `detail_links` the links ("table.column=#nn ") of the
// detail grids that hang on the key. True when the delete ran without an
// engine error.
bool delete_by_code(brenvox::forms::Application& app, brenvox::corvinde::QueryControl& control,
                    const DeleteByCode& rule, std::string_view shown_record, std::string_view key,
                    const std::vector<std::string>& detail_links = {});

}  // namespace tavrel::master_data
