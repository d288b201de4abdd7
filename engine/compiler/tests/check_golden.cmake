# Compiles one golden program with dalc and compares the dump with NAME.out.
# dalc exits 0 (compiled) or 1 (compile error); anything else, or anything
# on standard error (a sanitizer report), fails the test.
execute_process(COMMAND ${DALC} --dump ${SOURCE}
  OUTPUT_VARIABLE actual ERROR_VARIABLE errors RESULT_VARIABLE rc)
if(NOT rc MATCHES "^[01]$" OR NOT errors STREQUAL "")
  message(FATAL_ERROR "dalc failed (${rc}):\n${errors}")
endif()
file(READ ${EXPECTED} expected)
if(NOT actual STREQUAL expected)
  message(FATAL_ERROR "dump differs from ${EXPECTED}:\n${actual}")
endif()
