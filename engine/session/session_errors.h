// Recording errors in the current session's error record.
#pragma once

#include <cstdint>

#include "engine/base/error_codes.h"

namespace brenvox {

// The program unit that error locations name: with_procedure, the program
// that defined the DAL procedure running in the top symbol frame; otherwise
// (or outside such a procedure) the top program frame's, else the submitted
// frame's, else "<API>".
const char* current_program_name(bool with_procedure = false);
// Records an error in the current session.
void session_record_error(ErrorCode code, std::int16_t code2, std::uint16_t line, std::int16_t origin,
                          const char* text1, const char* text2);
// Installs a detail record holding the three texts whole.
void session_error_detail(const char* text1, const char* text2, const char* text3);

}  // namespace brenvox
