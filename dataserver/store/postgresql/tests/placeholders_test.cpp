// "?" placeholders become $1..$n only outside literals and comments.
#include "dataserver/store/postgresql/placeholders.h"

#include <gtest/gtest.h>

namespace dataserver::postgresql {
namespace {

// Passes SQL texts to number_placeholders and compares both the rewritten text and the parameter
// count. The texts mix bare, numbered and dollar-style placeholders with quotes, nested comments
// and literals left open.
struct Case {
  const char* sql;
  const char* numbered;
  // The highest parameter number in use, not the number of placeholders: $1 and $3 alone give 3. A
  // bare ? takes the number after the highest so far, so "?3, ?" becomes $3, $4 and gives 4.
  int parameters;
};

TEST(PostgresqlPlaceholderTest, NumbersOnlyPlaceholdersOutsideLiteralsAndComments) {
  const Case cases[] = {
      {"select a from t where b = ? and c = ?", "select a from t where b = $1 and c = $2", 2},
      {"select '?' , ?", "select '?' , $1", 1},
      {"select 'it''s ?', ?", "select 'it''s ?', $1", 1},
      {"select \"odd?name\" from t where x = ?", "select \"odd?name\" from t where x = $1", 1},
      {"select E'\\'?', ?", "select E'\\'?', $1", 1},
      {"select ? -- why?\n, ?", "select $1 -- why?\n, $2", 2},
      {"select ? /* a /* nested ? */ still ? */ , ?", "select $1 /* a /* nested ? */ still ? */ , $2", 2},
      {"select $$a ? b$$, $tag$ ? $tag$, ?", "select $$a ? b$$, $tag$ ? $tag$, $1", 1},
      {"select ?, $1", "select $1, $1", 1},
      {"update t set a = ?2 where b = ?1", "update t set a = $2 where b = $1", 2},
      {"select $1::bigint, $3::text", "select $1::bigint, $3::text", 3},
      {"select ?3, ?", "select $3, $4", 4},
      {"select '$1', a$1 from t", "select '$1', a$1 from t", 0},
      {"select 'never closed ?", "select 'never closed ?", 0},
      {"select ? -- last line?", "select $1 -- last line?", 1},
      {"", "", 0},
  };
  for (const Case& c : cases) {
    // A literal that is never closed runs to the end of the text, so a ? inside it stays as it is.
    const NumberedSql out = number_placeholders(c.sql);
    EXPECT_EQ(out.text, c.numbered) << c.sql;
    EXPECT_EQ(out.parameters, c.parameters) << c.sql;
  }
}

}  // namespace
}  // namespace dataserver::postgresql
