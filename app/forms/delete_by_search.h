// Cut on the forms that delete by search: the conditions typed in the
// form's fields select the rows of its table, and the engine's search in
// delete mode shows them, asks, and deletes them at once (SearchRecords).
// With no condition or no row found nothing is sent; the form ends in
// browse mode either way.
#pragma once

namespace tavrel::records {
class DataForm;
}

namespace tavrel::forms {

void delete_by_search(records::DataForm& form);

}  // namespace tavrel::forms
