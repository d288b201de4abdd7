// Where the date and time routines sit in the conversion matrix (row: the
// source's storage code, column: the target's).
#pragma once

#include <span>

#include "engine/datetime/convert.h"

namespace brenvox {

struct DateTimeCell {
  unsigned source;
  unsigned target;
  ConversionRoutine routine;
};

// Cells whose routine is the date or time routine itself. The same-code
// cells are the matrix's own byte copy.
std::span<const DateTimeCell> datetime_matrix_cells();

// Cells between the date and time codes and the text codes (OBJNAME,
// CSTRING, CHAR, VARCHAR) and VARBIN: the routine here reads or writes the
// bare characters or bytes, which the matrix's rules for those codes wrap
// (counts, terminators, CHAR justification).
std::span<const DateTimeCell> datetime_text_cells();

}  // namespace brenvox
