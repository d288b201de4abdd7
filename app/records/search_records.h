// Record search: a data form's current contents become one DAL selection
// (the bound master fields' columns and tables, every filled field's
// condition, the joined detail grids' conditions and links, the sort
// letters), run through the query control; by the rows found the user gets
// a message, the one record loaded, or the pick list; in delete mode the
// matching records are deleted after a question. BuildSelectionClauses
// gives the same pieces as one text for a mask that combines the selections
// of several forms.
#pragma once

#include <string>

namespace brenvox::forms {
class Application;
}

namespace tavrel::records {

class DataForm;

// `include_validity` lets the conditions of the validity fields take part;
// `alert` goes to LoadRecord. Every path leaves the form in RecordMode 1.
void SearchRecords(DataForm& form, bool include_validity, bool alert);

// The tables (each followed by ","), "|", the conditions (each after a
// blank, joined by " And") and the order clause (" order by ...", or none).
std::string BuildSelectionClauses(DataForm& form);

}  // namespace tavrel::records
