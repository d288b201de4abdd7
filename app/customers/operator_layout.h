// The customer form's per-operator layout: a sort letter and a print letter
// for each of its fields, kept in the table ord__ute (one row per operator
// and field binding; fields sharing a binding share the row) and in memory
// in CustomerSortString and CustomerPrintFlags, one letter per field: the
// Fendrix1 fields in index order, then the Fendrix2 fields. The texts are
// read once per work area (the start-up empties them) and written back when
// the form closes, row by row, only where a field's letters changed.
#pragma once

namespace tavrel::records {
class DataForm;
}

namespace tavrel::customers {

// Fills CustomerSortString and CustomerPrintFlags from ord__ute unless they
// already hold the layout; an operator without rows gets the design layout.
void load_operator_layout(records::DataForm& form);

// Rebuilds the texts from the fields and writes the rows whose letters
// differ from the texts kept in memory, which then take the rebuilt ones.
void save_operator_layout(records::DataForm& form);

}  // namespace tavrel::customers
