// Statement compilers of the output, error and control-parameter statements
// and of the DECLARE and GLOBAL declarations.
#pragma once

#include <string>

namespace brenvox {

struct CompileFrame;
class CompileSession;

void compile_print();
void compile_printf();
void compile_printall();
void compile_printinfo();
void compile_printrow();
void compile_error_statement();
// PRINTCTL, ERRORCTL, VARDUNECTL: the keyword is already accepted.
void compile_control_parameters();

void compile_declare();

// A cursor-status program for the named cursor (empty: the current cursor)
// as the frame's statement list; 0 or the error.
int compile_fragment(CompileSession& session, CompileFrame& frame, const char* cursor_name);

}  // namespace brenvox
