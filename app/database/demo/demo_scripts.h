// The demonstration data of a work area as DAL texts, built into
// tavrel-admin (embed_scripts.cmake writes the definitions). Each is one
// DAL program for a session that has the new work area open, run in this
// order.
#pragma once

#include <string_view>

namespace tavrel::demo {

// Company record, codes, tariffs, periods, streets and the other masters.
std::string_view master_data_script();
// Customers with meters, readings, bills and payments; the program runs
// after a declaration of the integer "clienti", how many to make.
std::string_view customers_script();
// Notes, events and balances on a few customers of the hand-made set.
std::string_view demo_extras_script();

}  // namespace tavrel::demo
