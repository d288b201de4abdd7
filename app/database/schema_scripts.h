// The schema scripts of app/database as texts, built into the programs that
// run them (embed_scripts.cmake writes the definitions). Each is one DAL
// program for a session that has the target database open.
#pragma once

#include <string_view>

namespace tavrel::schema {

// The database of the operators and programs, and this program's name in
// its rows ("funzioni", "utenti").
inline constexpr const char* kUsersDatabase = "Utenti";
inline constexpr const char* kProgramName = "Tavrel";

// The tables of the database "Utenti".
std::string_view users_database_script();
// The tables of one work area.
std::string_view work_area_script();
// The indexes of a work area, run after its tables.
std::string_view work_area_indexes_script();

}  // namespace tavrel::schema
