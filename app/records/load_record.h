// Record loading: one row of the last search (ResultRows) becomes the
// displayed record of a data form: the master fields (bound ones from the
// row, mirror fields from the field they name), the who-and-when labels, the
// descriptions of coded fields, the form's own after-load step and the
// detail grids. A pending code pick (LookupMode) hands the loaded code back
// to the field that asked for it. The caller clears the form first when it
// wants a fresh record, and sets the record mode.
#pragma once

namespace tavrel::records {

class DataForm;

// `batch`: one of several rows being decoded for the pick list (no hand-back,
// no after-load step, no detail grids). `alert`: the user asked for the
// record, so "$"-marked values become alarm lines of the notes box.
void LoadRecord(DataForm& form, int row, bool batch, bool alert);

}  // namespace tavrel::records
