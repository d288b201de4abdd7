// Building, checking and reading Italian fiscal codes of natural persons, and
// checking Italian VAT numbers. Pure text functions: the callers upper-case
// their input, refuse empty values and bad dates, and supply the cadastral
// code of the birth place.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "controls/common/fiscal_check_characters.h"
#include "fiscalcode/calendar_date.h"

namespace brenvox::nerbal {

using fiscal::CheckCharacter;
using fiscal::IsValidFiscalCode;
using fiscal::IsValidVatNumber;

std::string RemoveSpaces(std::string_view text);

// 0 to 3 letters from the consonants and vowels of the text, an accented
// letter counting as its plain letter; a given name with four or more
// consonants takes the first, third and fourth.
std::string SurnameCode(std::string_view surname);
std::string NameCode(std::string_view given_name);

// Date "dd/mm/yy" and sex: two-digit year, month letter, two-digit day
// (day plus 40 when sex is exactly "F").
std::string BirthCode(std::string_view date, std::string_view sex);

// Always 16 characters: every part is padded with blanks or cut to its width.
std::string BuildFiscalCode(std::string_view surname, std::string_view given_name,
                            std::string_view date, std::string_view sex, std::string_view place_code);

// Characters 7-11 of a code. The year is the latest one not after
// current_year; nothing when the characters name no calendar date.
std::optional<CalendarDate> DecodeBirthDate(std::string_view birth_part, int current_year);
// Characters 10-11 of a code: "F" for a day field over 40, else "M".
std::string DecodeSex(std::string_view day_part);

}  // namespace brenvox::nerbal
