# Writes OUTPUT, the engine's start-up script "initialize.dal" of an
# installation: the DAL files of SCRIPTS (paths joined by commas) one after
# the other, each from a new line. The files are UTF-8 like every source
# file; the engine reads its scripts as Windows-1252, so their texts (the
# procedures' messages) are converted here, and a character that
# Windows-1252 lacks stops the build.
set(text "")
string(REPLACE "," ";" scripts "${SCRIPTS}")
foreach(script ${scripts})
  file(READ ${script} body)
  string(APPEND text "${body}")
  if(NOT text MATCHES "\n$")
    string(APPEND text "\n")
  endif()
endforeach()
file(WRITE ${OUTPUT}.utf8 "${text}")
execute_process(COMMAND iconv -f UTF-8 -t WINDOWS-1252 INPUT_FILE ${OUTPUT}.utf8 OUTPUT_FILE ${OUTPUT}.new
                RESULT_VARIABLE converted ERROR_VARIABLE why)
file(REMOVE ${OUTPUT}.utf8)
if(NOT converted EQUAL 0)
  file(REMOVE ${OUTPUT}.new)
  message(FATAL_ERROR "The stored procedures hold text that Windows-1252 cannot show: ${why}")
endif()
file(COPY_FILE ${OUTPUT}.new ${OUTPUT} ONLY_IF_DIFFERENT)
file(REMOVE ${OUTPUT}.new)
