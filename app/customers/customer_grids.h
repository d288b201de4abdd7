// The customer form's detail grids answering the mouse and the keyboard:
// a click selects a row, a double-click opens what belongs to a bill or a
// new row for entry, a right click opens the row for editing, Ctrl copies
// a grid and a scroll moves the row editors with it.
#pragma once

namespace tavrel::customers {

class CustomerForm;

void wire_customer_grids(CustomerForm& form);

}  // namespace tavrel::customers
