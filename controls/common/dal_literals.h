// Writing values into DAL text by concatenation: dates as eight digits
// DDMMYYYY, numbers with "." as the point, and typed text inside a quoted
// literal. Everything a person typed passes through here before it joins a
// statement, so that no typed text can change the statement around it: a
// quote inside a literal is doubled and a number is checked to be one.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace brenvox::controls {

// The eight digits of a DAL date: day and month as their last two digits
// after a "0" in front, the year as its last four after "0000" (day 5, month
// 3, year 11 give "05030011"; a negative number keeps its "-").
std::string date_to_dal(int day, int month, int year);

// The kinds of display text that field_text_to_dal turns into DAL form.
enum class FieldTextKind { Date = 1, Number = 2 };

// A field's or a grid cell's display text in DAL form, by kind (the kinds'
// numbers are those the forms pass; any other number returns the text as it
// is):
//  1 "dd/mm/yyyy": day from characters 1-2, month from 4-5, year from the
//    last four before trailing blanks, each the leading number rounded to
//    the nearest integer; a text of blanks comes back unchanged;
//  2 an Italian number ("1.234,5 mc"): what stands after the first blank is
//    dropped, "." separators are ignored, the first "," is the point; the
//    result is its plain number text (" 1234.5", "-7", " 0").
std::string field_text_to_dal(std::string_view text, int kind);

// A number as a grid cell or a field shows it, the Italian way ("1.234,5",
// "2.026"), in DAL form (" 1234.5", " 2026"): every "." is a thousands
// separator and the first "," the point; a text with no leading number
// gives " 0".
std::string shown_number_to_dal(std::string_view shown);

// Text to stand between two quote characters: every quote character of the
// literal's own kind is written twice ("Dell'Orto" inside '...' becomes
// "Dell''Orto"). quote is ' or ".
std::string text_inside_literal(std::string_view text, char quote);

// A whole text literal in single quotes.
std::string quoted_text_literal(std::string_view text);

// A number field's text as a DAL number, or nullopt when it is no number:
// blanks around it, an optional sign, digits, and optionally "." or "," and
// more digits ("12,50" gives "12.50", ",5" gives "0.5", "12." gives "12").
// A paste passes no key filter, so this is the check that keeps anything
// else out of a statement.
std::optional<std::string> dal_number_literal(std::string_view text);

}  // namespace brenvox::controls
