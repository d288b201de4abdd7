/*
 * Maps keyword and operator spellings to token kinds through one static table, and back again for
 * messages. The forward lookup goes through a chained hash built on first use, with the chains
 * threaded through the table entries by index; the reverse lookup scans the table in order. The
 * remaining functions classify token kinds for the parser: which ones can begin an expression, and
 * which operator word a kind stands for at each precedence level.
 */
#include "engine/compiler/keywords.h"

#include <cstring>
#include <initializer_list>
#include <utility>

#include "engine/base/names.h"

namespace brenvox {

namespace {

// Marks the end of a chain. Links are table indexes, so the table must stay shorter than this
// value.
constexpr std::uint16_t kNoLink = 0xFFFF;
constexpr std::uint32_t kBuckets = 211;

#define K(text, kind) {kNoLink, text, kind, 0}
// Secondary keywords all share kind 4 and are told apart by their sub code alone, so both values
// must be compared to identify one. Entries made with K have sub 0.
#define S(text, sub) {kNoLink, text, 4, sub}

// Spellings with the same kind and sub are synonyms, and the first one listed is the one shown in
// messages: kind 82 reads as SMINT even if the source said SMALLINT. Kind 0 ends the table, so no
// real entry may use it. The table is not const because building the hash writes the links.
KeywordEntry table[] = {
    // punctuation and operators
    K("(", 41), K(")", 42), K("[", 43), K("]", 44), K("{", 45), K("}", 46), K(":", 47),
    K(";", 48), K(",", 49), K("!", 50), K(".", 51), K("+", 52), K("-", 53), K("*", 54),
    K("/", 55), K("%", 56), K("&", 57), K("|", 58), K("^", 59), K("~", 60), K(">", 61),
    K("<", 62), K("=", 63), K("==", 64), K("!=", 65), K("<>", 65), K(">=", 66),
    K("<=", 67), K("*=", 68), K("/=", 68), K("=*", 69), K("=\\", 69), K("*=*", 70),
    K("/=\\", 70), K("->", 71), K("++", 72), K("--", 73),
    // type keywords: DAL type number + 80
    K("BOOLEAN", 81), K("SMINT", 82), K("SMALLINT", 82), K("INTEGER", 83), K("INT", 83),
    K("SMFLOAT", 84), K("SMALLFLOAT", 84), K("REAL", 84), K("FLOAT", 85), K("DOUBLE", 85),
    K("DATE", 86), K("TIME", 87), K("TIMESTAMP", 88), K("DATETIME", 88), K("CHAR", 89),
    K("CHARACTER", 89), K("DECIMAL", 90), K("NUMERIC", 90), K("MONEY", 91),
    K("VARCHAR", 92), K("VARBIN", 93), K("VARBINARY", 93), K("LONGCHAR", 94),
    K("LONGBIN", 95), K("CURSOR", 96), K("OBJNAME", 97), K("GENERIC", 98),
    K("TINYINT", 100), K("REAL10", 103), K("REAL12", 104), K("BINARY", 105), K("BIN", 105),
    K("UNICODE", 107),
    // reserved keywords
    K("OPEN", 110), K("CLOSE", 111), K("BREAK", 112), K("CONTINUE", 113), K("USE", 115),
    K("DESCRIBE", 116), K("EXECUTE", 117), K("FETCH", 118), K("DESELECT", 119),
    K("COMMIT", 120), K("PRINT", 121), K("PRINTALL", 122), K("PRINTCTL", 123),
    K("PRINTF", 124), K("PRINTINFO", 125), K("PRINTROW", 126), K("ERRORCTL", 127),
    K("GOTO", 128), K("IF", 129), K("FOR", 130), K("LABEL", 131), K("ROLLBACK", 132),
    K("SELECT", 133), K("SET", 134), K("WHILE", 135), K("UPDATE", 136),
    K("UNDECLARE", 137), K("SWITCH", 138), K("PROCEDURE", 139), K("CALL", 140),
    K("DO", 141), K("DELETE", 142), K("INSERT", 143), K("DECLARE", 144), K("CASE", 145),
    K("DEFAULT", 146), K("ELSE", 147), K("RETURN", 148), K("OR", 149), K("XOR", 150),
    K("AND", 151), K("NOT", 152), K("EXISTS", 153), K("IS", 154), K("NULL", 155),
    K("BETWEEN", 156), K("IN", 157), K("LIKE", 158), K("DISTINCT", 159), K("ALL", 160),
    K("ANY", 161), K("SOME", 162),
    // clause keywords, which may also serve as names
    K("AS", 180), K("OF", 181), K("DATABASE", 182), K("DATABASES", 183), K("DBMS", 184),
    K("INTO", 185), K("END", 186), K("FIRST", 187), K("ABSOLUTE", 188), K("LAST", 189),
    K("NEXT", 190), K("PREVIOUS", 191), K("RELATIVE", 192), K("ALIAS", 193),
    K("ARGUMENT", 194), K("ASC", 195), K("BY", 196), K("COLUMNS", 197), K("CURRENT", 198),
    K("DESC", 199), K("EACH", 200), K("EXTRACT", 201), K("FROM", 202), K("GROUP", 203),
    K("HAVING", 204), K("LINKSETS", 205), K("LOCATION", 206), K("ORDER", 207),
    K("PASSWORD", 208), K("PROTECTED", 209), K("READONLY", 210), K("RETURNING", 211),
    K("RETURNS", 212), K("SCROLLING", 213), K("SHARED", 213), K("TABLE", 215),
    K("TABLES", 216), K("WORK", 217), K("WHERE", 218), K("VALUES", 219), K("USER", 220),
    K("FILE", 221), K("COUNT", 223), K("AVG", 224), K("MAX", 225), K("MIN", 226),
    K("SUM", 227), K("WITH", 228), K("OPTION", 229), K("EXCLUSIVE", 230),
    K("IMMEDIATE", 230),
    // secondary keywords
    S("CREATE", 0), S("DROP", 1), S("ADD", 2), S("REMOVE", 3), S("GRANT", 4),
    S("REVOKE", 5), S("RENAME", 6), S("ALTER", 7), S("BEGIN", 8), S("SERVER", 9),
    S("VARDUNECTL", 10), S("REMOTE", 11), S("ABORT", 70), S("APPEND", 72),
    S("APPLICABLE", 73), S("ARITHMETIC", 74), S("BACKUP", 75), S("CANDIDATE", 76),
    S("CASCADE", 77), S("CHECK", 78), S("CHECKPOINT", 79), S("COLD", 80), S("COLUMN", 81),
    S("COLLATING", 82), S("COMMENT", 83), S("COUNTER", 84), S("CRASH", 85),
    S("CREATOR", 86), S("DATA", 87), S("DBA", 88), S("DIACRITICAL", 89), S("DOMAIN", 90),
    S("DOWN", 91), S("ERROR", 92), S("FOREIGN", 93), S("IGNORE", 94), S("IMARK", 95),
    S("IMPORT", 96), S("INDEX", 97), S("INSENSITIVE", 98), S("KEY", 99), S("LOG", 100),
    S("MARKS", 101), S("MOUNT", 102), S("NORMAL", 103), S("NOW", 104), S("ON", 105),
    S("PARTIAL", 106), S("PRESERVE", 107), S("PRIMARY", 108), S("PRIVILEGES", 109),
    S("REFERENCE", 110), S("REFERENCES", 111), S("REORG", 112), S("REPLACE", 113),
    S("RESOURCE", 114), S("RESTART", 115), S("RESTORE", 116), S("RESTRICT", 117),
    S("RULE", 118), S("SA", 119), S("SEQUENCE", 120), S("SERIAL", 121), S("SHUTDOWN", 122),
    S("SUPPRESS", 123), S("TO", 124), S("TRANS", 125), S("TRANSACTION", 125),
    S("TRIGGER", 126), S("UNIQUE", 127), S("UNMOUNT", 128), S("UNTIL", 129),
    S("VARIABLE", 130), S("VIEW", 131), S("VIRTUAL", 132), S("WITHOUT", 133),
    S("ZERO", 134), S("ZONES", 135), S("RECOVER", 135), S("PUBLIC", 136), S("LOCAL", 137),
    S("GLOBAL", 138),
    // terminator
    {kNoLink, "", 0, 0},
};

#undef K
#undef S

std::uint16_t buckets[kBuckets];

bool ensure_hash() {
  // The static initializer runs once, on the first lookup, and its result is remembered for later
  // calls.
  static const bool built = init_keyword_hash() != -1;
  return built;
}

}  // namespace

// Clears the buckets, then puts each entry at the head of its chain, so later entries are met
// first. Links are overwritten as it goes, which lets a second call rebuild the same chains.
// Returns -1 for an empty table and 1 otherwise.
int init_keyword_hash() {
  for (auto& b : buckets) b = kNoLink;
  if (table[0].kind == 0) return -1;
  for (std::uint16_t i = 0; table[i].kind != 0; ++i) {
    std::uint32_t h = name_hash(table[i].text) % kBuckets;
    // The old head has to be saved as this entry's link before the bucket is overwritten, or the
    // rest of the chain would be lost.
    table[i].link = buckets[h];
    buckets[h] = i;
  }
  return 1;
}

// Leaves the outputs untouched when nothing matches, so callers must test the result before
// reading them.
bool keyword_lookup(const char* text, std::uint8_t* kind, std::uint8_t* sub) {
  if (!ensure_hash()) return false;
  for (std::uint16_t i = buckets[name_hash(text) % kBuckets]; i != kNoLink; i = table[i].link) {
    // Different words can share a bucket, so the text is still compared. This depends on name_hash
    // giving equal values for names that names_differ treats as equal.
    if (names_differ(table[i].text, text) == 0) {
      *kind = table[i].kind;
      *sub = table[i].sub;
      return true;
    }
  }
  return false;
}

// Writes the first spelling of the kind and sub, or an empty string if there is none. Words come
// out bare and punctuation in single quotes, so kind 43 gives '['. The buffer size is not passed
// in: the longest entries have 11 letters, so the caller must provide at least 12 bytes, and more
// if a longer keyword is added.
void keyword_text(std::uint8_t kind, std::uint8_t sub, char* out) {
  out[0] = '\0';
  for (const KeywordEntry* e = table; e->kind != 0; ++e) {
    if (e->kind != kind || e->sub != sub) continue;
    if (e->text[0] >= 'A' && e->text[0] <= 'Z') {
      std::strcpy(out, e->text);
    } else {
      out[0] = '\'';
      std::strcpy(out + 1, e->text);
      std::strcat(out, "'");
    }
    return;
  }
}

// Used to decide whether an optional expression is present, such as an omitted call argument or
// FOR condition. It looks at one token only, so a true result does not promise that the expression
// will parse.
bool token_starts_expression(std::uint8_t kind) {
  if (kind == tok::kSemicolon || kind == tok::kComma) return false;
  return token_is_literal(kind) || kind == tok::kLParen || kind == tok::kLBrace ||
         kind == tok::kColon || kind == tok::kArrow || kind == tok::kNot ||
         kind == tok::kPlus || kind == tok::kMinus || kind == tok::kTilde ||
         token_is_type_keyword(kind) || token_can_be_name(kind);
}

// DATA and INDEX are secondary keywords, so they need the sub code as well; IN and LOCATION are
// recognised by kind alone.
bool token_is_location_clause(std::uint8_t kind, std::uint8_t sub) {
  return kind == tok::kIn || kind == tok::kLocation ||
         (kind == tok::kSecondary && (sub == sec::kData || sub == sec::kIndex));
}

// Some clause words may also serve as names and would pass as the start of an expression. Where a
// clause can follow an optional operand, this version gives the clause reading priority, so USER
// ends the operand position instead of being taken as a column.
bool token_starts_operand_not_clause(std::uint8_t kind, std::uint8_t sub) {
  if (kind == tok::kAlias || kind == tok::kUser || kind == tok::kFor || kind == tok::kAs ||
      kind == tok::kFrom || token_is_location_clause(kind, sub))
    return false;
  return token_starts_expression(kind);
}

namespace {
// Writes the word only on a match, so a caller that set it to 0 still has 0 after a miss. The
// result is an int used as a truth value.
int map_operator(std::uint8_t kind, std::uint32_t* word,
                 std::initializer_list<std::pair<std::uint8_t, std::uint32_t>> map) {
  for (const auto& [k, w] : map) {
    if (k == kind) {
      *word = w;
      return 1;
    }
  }
  return 0;
}
}  // namespace

// Both = and == give the equality word, so inside an expression a single = compares and does not
// assign.
int token_compare_operator(std::uint8_t kind, std::uint32_t* word) {
  return map_operator(kind, word,
                      {{tok::kGreater, opword::kGreater}, {tok::kLess, opword::kLess},
                       {tok::kAssign, opword::kEqual}, {tok::kEqual, opword::kEqual},
                       {tok::kNotEqual, opword::kNotEqual},
                       {tok::kGreaterEq, opword::kGreaterEq},
                       {tok::kLessEq, opword::kLessEq}});
}

// The members of this map define the additive level: adding a kind here gives it the same
// precedence as plus and makes it group to the left.
int token_arith_operator(std::uint8_t kind, std::uint32_t* word) {
  return map_operator(kind, word,
                      {{tok::kPlus, opword::kAdd}, {tok::kMinus, opword::kSubtract},
                       {tok::kBar, opword::kBitOr}, {tok::kAmp, opword::kBitAnd},
                       {tok::kCaret, opword::kBitXor}});
}

// Kinds listed here bind tighter than those in token_arith_operator, because the parser finishes
// this level before it looks for an additive operator.
int token_mul_operator(std::uint8_t kind, std::uint32_t* word) {
  return map_operator(kind, word,
                      {{tok::kStar, opword::kMultiply}, {tok::kSlash, opword::kDivide},
                       {tok::kPercent, opword::kRemainder}});
}

// Plus and minus also appear in the additive map with other words, and the position decides which
// map is asked. In a - -b the first minus gives subtract and the second gives negate.
int token_unary_operator(std::uint8_t kind, std::uint32_t* word) {
  return map_operator(kind, word,
                      {{tok::kPlus, opword::kUnaryPlus}, {tok::kMinus, opword::kNegate},
                       {tok::kTilde, opword::kComplement}});
}

}  // namespace brenvox
