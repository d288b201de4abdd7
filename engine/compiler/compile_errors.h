// Error codes that the lexer and the compiler record (beside the engine's
// shared ones, such as err::kOutOfMemory and err::kCallStackOverflow).
#pragma once

#include "engine/values/value_errors.h"

namespace brenvox::err {
constexpr ErrorCode kIllegalToken = -7;             // "Illegal token: %s"
constexpr ErrorCode kUnterminatedString = -10;      // "Unterminated string: %s"
constexpr ErrorCode kIncorrectSyntax = -84;         // "Incorrect syntax near %s"
constexpr ErrorCode kIdentifierTooLong = -107;      // "Identifier %s too long"
constexpr ErrorCode kIdentifierExpected = -113;     // "Identifier name expected in place of %s"
constexpr ErrorCode kUnterminatedComment = -10001;  // "Unterminated comment"
constexpr ErrorCode kTokenExpected = -10005;        // "%s token expected in place of %s"
constexpr ErrorCode kFloatOutOfRange = -12227;  // "Floating point value submitted out of range"
constexpr ErrorCode kIntegerTooSmall = -12228;  // "Integer value submitted too small"
constexpr ErrorCode kIntegerTooLarge = -12229;  // "Integer value submitted too large"
constexpr ErrorCode kIllegalSubquery = -12267;     // "Illegal subquery in expression"
constexpr ErrorCode kSelectModeExpected = -12268;  // "Select mode expected in place of %s"
constexpr ErrorCode kOnlyOneStar = -12269;  // "Only one '*' allowed in the select list"
constexpr ErrorCode kAggregateNotAllowed = -12270;  // "Aggregate function currently not allowed"
constexpr ErrorCode kUserParameterExpected = -12361;  // "User related parameter expected"
constexpr ErrorCode kDalOnlyType = -12362;  // "Database data type required (%s is a DAL only type)"
constexpr ErrorCode kDatabaseNameExpected = -12363;  // "Database name expected in place of %s"
constexpr ErrorCode kIndexLocationGiven = -12364;  // "Index location already specified"
constexpr ErrorCode kOrderSpecExpected = -12365;  // "Order specification expected"
// "Invalid repetition of system defined collating sequence"
constexpr ErrorCode kCollationRepeated = -12366;
constexpr ErrorCode kDbmsNameExpected = -12367;  // "DBMS brand name expected in place of %s"
constexpr ErrorCode kDatabaseAliasExpected = -12368;  // "Database alias expected in place of %s"
// "The option to grant command privileges cannot be granted"
constexpr ErrorCode kCommandGrantOption = -12369;
constexpr ErrorCode kTypeScaleTooLarge = -12396;  // "Data type scale too large"
constexpr ErrorCode kTypeSizeTooLarge = -12399;   // "Data type size too large"
constexpr ErrorCode kControlParameterExpected = -12424;  // "Control parameter expected"
constexpr ErrorCode kUnexpectedEnd = -12425;  // "Unexpected end of program near %s"
constexpr ErrorCode kMisplacedTerminator = -12426;  // "Misplaced statement list terminator"
constexpr ErrorCode kIllegalRepetition = -12432;  // "Illegal repitition of %s"
constexpr ErrorCode kDataTypeExpected = -12433;  // "Data type expected in place of %s"
constexpr ErrorCode kLiteralExpected = -12436;   // "Literal value expected in place of %s"
constexpr ErrorCode kUnresolvedLabel = -12438;   // "Unresolved reference to label '%s'"
constexpr ErrorCode kBinaryBadEnd = -12449;      // "Binary literal incorrectly terminated"
constexpr ErrorCode kBinaryTooLong = -12450;     // "Binary literal too long"
// Control flow and procedures.
constexpr ErrorCode kIllegalNestedProcedure = -12427;  // "Illegal nested procedure"
constexpr ErrorCode kMisplacedReturn = -12428;  // "Misplaced return, not in procedure"
constexpr ErrorCode kMisplacedContinue = -12429;  // "Misplaced continue, not in loop"
constexpr ErrorCode kMisplacedBreak = -12430;  // "Misplaced break, not in loop or switch"
constexpr ErrorCode kLabelMultiplyDefined = -12431;  // "Label '%s' multiply defined"
constexpr ErrorCode kProcedureNameExpected = -12437;  // "Procedure name '%s' expected in place of %s"
}  // namespace brenvox::err
