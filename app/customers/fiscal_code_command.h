// The customer's fiscal code ("Codice Fiscale"): the fiscal-code program
// nerbal computes it from the customer's surname, first name, birth date,
// sex and birth municipality, given as one command-line argument, and hands
// it back on the clipboard once it has ended; the code goes into the fiscal
// code field, which is left empty when the program computed none.
#pragma once

#include <string>

namespace tavrel::customers {

class CustomerForm;

inline constexpr const char* kFiscalCodeProgram = "nerbal";
inline constexpr const char* kFiscalCodeProgramMissing =
    "Impossibile avviare il programma di calcolo del codice fiscale: ";

// "SURNAME,NAME,dd/mm/yy,SEX,MUNICIPALITY" for the customer shown. The
// surname is what the full name holds before the first name and the blank
// in front of it, else the whole full name.
std::string fiscal_code_command_line(const CustomerForm& form);

// Needs a full name and a first name; starts the program, waits for it and
// fills the fiscal code field. A program that cannot be started is told to
// the user and the field keeps its text.
void fill_fiscal_code(CustomerForm& form);

}  // namespace tavrel::customers
