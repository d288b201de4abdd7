// Fixture files: tables with rows for tests and demonstrations, loaded into
// a DAL database through the table catalog until DAL's own CREATE TABLE
// and INSERT reach the server. A fixture is UTF-8 text, one statement a
// line; blank lines and lines starting with "#" are skipped:
//
//   table NAME [owner USER]       starts a table (owner: a database user)
//   column NAME TYPE [not null]   TYPE: boolean smallint integer int8 tinyint
//                                 smallfloat float date time timestamp
//                                 char(N) varchar(N) decimal(P,S) money(P,S)
//                                 longchar longbin
//   key COLUMN                    the table's one-column primary key
//   index NAME COLUMN...          an index on the table's columns, in order
//   row V1|V2|...                 a row of the table above, one value per
//                                 column; \N is NULL; texts keep their blanks
//
// Values: integers and decimals in plain digits ("-12.50"), booleans
// true/false, dates "2024-03-31", times "13:05:00", timestamps
// "2024-03-31 13:05:00"; a longchar is a text, a longbin only \N. A table's columns come before its rows. The whole
// file is one transaction: any error leaves the database as it was.
#pragma once

#include <string>

#include "dataserver/store/backend.h"

namespace dataserver::catalog {

// Loads fixture text into the open database; false with a message naming
// the line on error.
bool load_fixture(store::Connection* db, const std::string& text, std::string* error);

}  // namespace dataserver::catalog
