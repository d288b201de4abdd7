// Engine error codes that the date and time routines answer.
#pragma once

namespace brenvox::datetime_error {

constexpr int kSizeOverflow = -413;            // "Data type size overflow in conversion"
constexpr int kInvalidLiteral = -10002;        // "Invalid date/time literal"
constexpr int kCalculation = -12128;           // "Date calculation error"
constexpr int kIllegalType = -12130;           // "Illegal type in conversion ..."
constexpr int kIllegalConversion = -12131;     // "Illegal conversion ..."
constexpr int kBinarySize = -12135;            // "Binary value size incorrect in conversion"
constexpr int kOutOfRange = -12137;            // "Date/time value out of range in conversion"
constexpr int kInvalidFloat = -12138;          // "Invalid floating-point literal"

}  // namespace brenvox::datetime_error
