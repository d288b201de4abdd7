// The bill that a credit note or a loss on credit (code 8) works on: the
// row chosen on the open customer form's bills grid, read while the mask
// loads into its kept members, its fields and its caption.
#pragma once

namespace tavrel::requests {

class MaskSel;

// Reads the chosen bill cell by cell, as the grid shows it, leaving the
// grid's current column on the letters.
void read_chosen_bill(MaskSel& mask);

}  // namespace tavrel::requests
