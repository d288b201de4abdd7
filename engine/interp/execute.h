// Running other DAL programs from a program: script files and program texts
// (EXECUTE), each compiled into a program frame of its own on top of the
// session's frame stack.
#pragma once

#include <cstdint>

namespace brenvox {

struct ValueRecord;

// Each EXECUTE compiles its program into a frame on top of the one that runs
// it; a program that executes itself would pile frames up without end. One
// more than this many nested programs ends with -12600 "Call stack overflow",
// as deep procedure calls do.
constexpr std::uint32_t kMaxNestedPrograms = 1000;

// Compiles the script file name (in folder when one is given) into a new
// frame on top of the current session's frame stack. Consumes both values.
// 1 with the compiled frame on top, or 0 after a raised error (no frame
// pushed, no file left open).
int compile_script_file(ValueRecord* name, ValueRecord* folder);

// The handler of EXECUTE, the token pointer at its first word: 1 when a
// compiled program frame was pushed (the caller runs it next), else 0.
int exec_execute();

}  // namespace brenvox
