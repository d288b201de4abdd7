// Token kinds, the keyword table and the small token classifications that the
// lexer, the compiler and the run-time stream readers share.
#pragma once

#include <cstddef>
#include <cstdint>

namespace brenvox {

// Token kinds. The same numbers appear in lexer tokens, in code streams and in
// messages.
namespace tok {
constexpr std::uint8_t kNone = 0;
constexpr std::uint8_t kEnd = 1;
constexpr std::uint8_t kLine = 2;
constexpr std::uint8_t kName = 3;
constexpr std::uint8_t kSecondary = 4;
constexpr std::uint8_t kObjectName = 5;
constexpr std::uint8_t kObjectPlaceholder = 6;
constexpr std::uint8_t kColumnName = 7;
constexpr std::uint8_t kLiteral = 8;
constexpr std::uint8_t kValuePlaceholder = 9;
constexpr std::uint8_t kNullPrefix = 39;

constexpr std::uint8_t kLParen = 41, kRParen = 42, kLBracket = 43, kRBracket = 44;
constexpr std::uint8_t kLBrace = 45, kRBrace = 46, kColon = 47, kSemicolon = 48;
constexpr std::uint8_t kComma = 49, kBang = 50, kDot = 51, kPlus = 52, kMinus = 53;
constexpr std::uint8_t kStar = 54, kSlash = 55, kPercent = 56, kAmp = 57, kBar = 58;
constexpr std::uint8_t kCaret = 59, kTilde = 60, kGreater = 61, kLess = 62, kAssign = 63;
constexpr std::uint8_t kEqual = 64, kNotEqual = 65, kGreaterEq = 66, kLessEq = 67;
constexpr std::uint8_t kLeftOuter = 68, kRightOuter = 69, kFullOuter = 70, kArrow = 71;
constexpr std::uint8_t kIncrement = 72, kDecrement = 73;

constexpr std::uint8_t kTypeFirst = 80, kTypeLast = 109;  // DAL type number + 80
constexpr std::uint8_t kCursorType = 96;

constexpr std::uint8_t kPrint = 121, kPrintAll = 122, kPrintCtl = 123, kPrintF = 124;
constexpr std::uint8_t kPrintInfo = 125, kPrintRow = 126, kErrorCtl = 127;
constexpr std::uint8_t kFor = 130, kProcedure = 139, kDeclare = 144, kCase = 145;
constexpr std::uint8_t kDefault = 146, kOr = 149, kXor = 150, kAnd = 151, kNot = 152;
constexpr std::uint8_t kIs = 154, kNull = 155, kIn = 157;

constexpr std::uint8_t kAs = 180, kInto = 185, kAlias = 193, kFrom = 202;
constexpr std::uint8_t kLocation = 206, kReturning = 211, kUser = 220;
// Statement keywords of declarations, control flow and procedures.
constexpr std::uint8_t kBreak = 112, kContinue = 113, kCommit = 120, kGoto = 128, kIf = 129;
constexpr std::uint8_t kLabel = 131, kRollback = 132, kSet = 134, kWhile = 135;
constexpr std::uint8_t kUndeclare = 137, kSwitch = 138, kCall = 140, kDo = 141;
constexpr std::uint8_t kElse = 147, kReturn = 148, kEndWord = 186, kArgument = 194;
constexpr std::uint8_t kEach = 200, kReturns = 212, kWork = 217;
constexpr std::uint8_t kNameKeywordFirst = 180;

// Keywords of the SQL, schema, administrative and database statements.
constexpr std::uint8_t kOpen = 110, kClose = 111, kUse = 115, kDescribe = 116;
constexpr std::uint8_t kExecute = 117, kFetch = 118, kDeselect = 119;
constexpr std::uint8_t kSelect = 133, kUpdate = 136;
constexpr std::uint8_t kDelete = 142, kInsert = 143, kExists = 153, kBetween = 156;
constexpr std::uint8_t kLike = 158, kDistinct = 159, kAll = 160, kAny = 161, kSome = 162;
constexpr std::uint8_t kOf = 181, kDatabase = 182, kDatabases = 183, kDbms = 184;
constexpr std::uint8_t kFirst = 187, kAbsolute = 188, kLast = 189, kNext = 190;
constexpr std::uint8_t kPrevious = 191, kRelative = 192, kAsc = 195, kBy = 196;
constexpr std::uint8_t kColumns = 197, kCurrent = 198, kDesc = 199, kExtract = 201;
constexpr std::uint8_t kGroup = 203, kHaving = 204, kLinksets = 205, kOrder = 207;
constexpr std::uint8_t kPassword = 208, kProtected = 209, kReadonly = 210;
constexpr std::uint8_t kShared = 213, kTable = 215, kTables = 216;
constexpr std::uint8_t kWhere = 218, kValues = 219, kFile = 221, kCount = 223;
constexpr std::uint8_t kAvg = 224, kMax = 225, kMin = 226, kSum = 227, kWith = 228;
constexpr std::uint8_t kOption = 229, kExclusive = 230;
constexpr std::uint8_t kTimeType = 87;  // TIME also serves in ABORT TIME and UNTIL TIME
}  // namespace tok

// Sub-kinds of the secondary keywords (token kind 4).
namespace sec {
constexpr std::uint8_t kCreate = 0, kBegin = 8, kVarduneCtl = 10, kRemote = 11;
constexpr std::uint8_t kData = 87, kError = 92, kIndex = 97;
constexpr std::uint8_t kTransaction = 125, kVariable = 130;
constexpr std::uint8_t kLocal = 137, kGlobal = 138;

constexpr std::uint8_t kDrop = 1, kAdd = 2, kRemove = 3, kGrant = 4, kRevoke = 5;
constexpr std::uint8_t kRename = 6, kAlter = 7, kServer = 9, kAbort = 70, kAppend = 72;
constexpr std::uint8_t kApplicable = 73, kArithmetic = 74, kBackup = 75, kCandidate = 76;
constexpr std::uint8_t kCascade = 77, kCheck = 78, kCheckpoint = 79, kCold = 80;
constexpr std::uint8_t kColumn = 81, kCollating = 82, kComment = 83, kCounter = 84;
constexpr std::uint8_t kCrash = 85, kCreator = 86, kDba = 88, kDiacritical = 89;
constexpr std::uint8_t kDomain = 90, kDown = 91, kForeign = 93, kIgnore = 94;
constexpr std::uint8_t kImport = 96, kInsensitive = 98, kKey = 99, kLog = 100;
constexpr std::uint8_t kMarks = 101, kMount = 102, kNormal = 103, kNow = 104, kOn = 105;
constexpr std::uint8_t kPartial = 106, kPreserve = 107, kPrimary = 108;
constexpr std::uint8_t kPrivileges = 109, kReference = 110, kReferences = 111;
constexpr std::uint8_t kReorg = 112, kReplace = 113, kResource = 114, kRestart = 115;
constexpr std::uint8_t kRestore = 116, kRestrict = 117, kRule = 118, kSa = 119;
constexpr std::uint8_t kSequence = 120, kSerial = 121, kShutdown = 122, kSuppress = 123;
constexpr std::uint8_t kTo = 124, kTrans = 125, kUnique = 127, kUnmount = 128;
constexpr std::uint8_t kUntil = 129, kView = 131, kVirtual = 132;
constexpr std::uint8_t kWithout = 133, kZero = 134, kZones = 135, kPublic = 136;
}  // namespace sec

// Operator words (operand A of operator nodes): operand count in bits 16-18,
// group in bits 19-22, bit 23 negates a comparison, operation in bits 27-31.
namespace opword {
constexpr std::uint32_t kGreater = 0x08120000, kLess = 0x10120000, kEqual = 0x18120000;
constexpr std::uint32_t kNotEqual = 0x18920000, kGreaterEq = 0x10920000;
constexpr std::uint32_t kLessEq = 0x08920000, kIsNull = 0x48110000;
constexpr std::uint32_t kIsNotNull = 0x48910000, kAdd = 0x080A0000, kSubtract = 0x100A0000;
constexpr std::uint32_t kMultiply = 0x180A0000, kDivide = 0x200A0000;
constexpr std::uint32_t kRemainder = 0x280A0000, kNegate = 0x30090000;
constexpr std::uint32_t kUnaryPlus = 0x00010000, kAnd = 0x101A0000, kOr = 0x081A0000;
constexpr std::uint32_t kXor = 0x181A0000, kNot = 0x20190000, kBitAnd = 0x10220000;
constexpr std::uint32_t kBitOr = 0x08220000, kBitXor = 0x18220000;
constexpr std::uint32_t kComplement = 0x20210000;
}  // namespace opword

struct KeywordEntry {
  std::uint16_t link;  // next entry of the same hash bucket, 0xFFFF ends
  char text[12];       // upper case, zero padded
  std::uint8_t kind;
  std::uint8_t sub;
};

// Builds the hash chains; -1 when the table is empty. Lookups build it on
// first use as well, so calling it again only rebuilds the same chains.
int init_keyword_hash();

// Finds a keyword or punctuation text in any case.
bool keyword_lookup(const char* text, std::uint8_t* kind, std::uint8_t* sub);

// Printable text of the first entry with kind and sub-kind: the word itself,
// or a mark in single quotes; empty when no entry matches. out holds >= 15.
void keyword_text(std::uint8_t kind, std::uint8_t sub, char* out);

// A token of this kind is accepted where an identifier is expected.
inline bool token_can_be_name(std::uint8_t kind) {
  return kind == tok::kName || kind == tok::kSecondary || kind == tok::kObjectName ||
         kind == tok::kColumnName || kind >= tok::kNameKeywordFirst;
}
inline bool token_is_type_keyword(std::uint8_t kind) {
  return kind >= tok::kTypeFirst && kind <= tok::kTypeLast;
}
inline bool token_is_literal(std::uint8_t kind) { return kind >= 8 && kind <= 39; }

bool token_starts_expression(std::uint8_t kind);
bool token_is_location_clause(std::uint8_t kind, std::uint8_t sub);
bool token_starts_operand_not_clause(std::uint8_t kind, std::uint8_t sub);

// Operator words of the operator tokens of one precedence level; 0 when the
// token is not one of them (the output is then left alone).
int token_compare_operator(std::uint8_t kind, std::uint32_t* word);
int token_arith_operator(std::uint8_t kind, std::uint32_t* word);
int token_mul_operator(std::uint8_t kind, std::uint32_t* word);
int token_unary_operator(std::uint8_t kind, std::uint32_t* word);

}  // namespace brenvox
