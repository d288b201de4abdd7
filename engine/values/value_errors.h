// Engine error codes that the value routines produce. Negative codes are
// errors, positive ones warnings; the message texts live in the message table.
#pragma once

#include <cstdint>

namespace brenvox {

using ErrorCode = std::int16_t;

namespace err {
// The errors stand in order of falling value, from -103 down to -12600. ErrorCode is a signed
// 16-bit type whose lowest value is -32768, so a new code has to fit that range too.
constexpr ErrorCode kInvalidIntegerLiteral = -103;
constexpr ErrorCode kOperationNotOnType = -401;
constexpr ErrorCode kSizeOverflowInConversion = -413;
constexpr ErrorCode kInvalidDateTimeLiteral = -10002;
constexpr ErrorCode kNoSuchSymbol = -10004;
constexpr ErrorCode kIllegalTypeInCalculation = -10015;
constexpr ErrorCode kSymbolNotInitialized = -10016;
constexpr ErrorCode kSizeUnderflowInConversion = -10026;
// Raised through value_raise when a list cell, a name node or its text, or a word node cannot be
// allocated; the function that raises it then answers null, or 0 in the case of value_list_push.
constexpr ErrorCode kOutOfMemory = -10112;
constexpr ErrorCode kNotImplemented = -10114;
constexpr ErrorCode kInvalidHexText = -12121;
constexpr ErrorCode kInvalidBinaryDecimal = -12123;
constexpr ErrorCode kDivideByZero = -12124;
constexpr ErrorCode kSizeOverflowInCalculation = -12126;
constexpr ErrorCode kDateCalculation = -12128;
constexpr ErrorCode kIllegalTypeInConversion = -12130;
constexpr ErrorCode kIllegalConversion = -12131;
constexpr ErrorCode kFloatNegativeInfinity = -12132;
constexpr ErrorCode kFloatPositiveInfinity = -12133;
constexpr ErrorCode kFloatNotANumber = -12134;
constexpr ErrorCode kBinarySizeIncorrect = -12135;
constexpr ErrorCode kDateTimeOutOfRange = -12137;
constexpr ErrorCode kInvalidFloatLiteral = -12138;
constexpr ErrorCode kInvalidDecimalLiteral = -12139;
constexpr ErrorCode kInvalidBooleanLiteral = -12140;
constexpr ErrorCode kCalculationNotImplemented = -12459;
constexpr ErrorCode kConversionNotSupported = -12460;
constexpr ErrorCode kIllegalUnaryCombination = -12469;
constexpr ErrorCode kIllegalBinaryCombination = -12470;
constexpr ErrorCode kSymbolNotCursor = -12478;
constexpr ErrorCode kUndeclareUnderExecution = -12485;
constexpr ErrorCode kUndeclareSystemVariable = -12486;
constexpr ErrorCode kSymbolNotWriteable = -12489;
constexpr ErrorCode kSymbolNotReadable = -12490;
constexpr ErrorCode kCallStackOverflow = -12600;

// The sign has to survive storing and comparing: by size alone 12106 and 12107 fall between the
// errors -10114 and -12121, so a test on the absolute value would mix warnings with errors.
constexpr ErrorCode kValueTruncated = 12106;
constexpr ErrorCode kScaleTooLarge = 12107;
}  // namespace err

}  // namespace brenvox
