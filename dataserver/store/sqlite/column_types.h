// The type SQLite declares for a column of a DAL type: integers and
// booleans INTEGER, floats REAL, texts TEXT in UTF-8 (CHAR without its
// trailing blanks), dates and times ISO text, binaries BLOB; LONGCHAR is
// TEXT and LONGBIN BLOB; DECIMAL and MONEY INTEGER counts of their last
// digit (store/column_storage.h). The SQLite dialect's table creator and
// the backup file use it.
#pragma once

#include <optional>
#include <string>

#include "engine/wire/type_word.h"

namespace dataserver::sqlite {

// nullopt for a type no backend column keeps.
std::optional<std::string> declared_type(brenvox::TypeWord type);

}  // namespace dataserver::sqlite
