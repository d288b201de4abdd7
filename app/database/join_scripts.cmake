# Writes OUTPUT, the engine's start-up script "initialize.dal" of an
# installation: the DAL files of SCRIPTS (paths joined by commas) one after
# the other, each from a new line.
set(text "")
string(REPLACE "," ";" scripts "${SCRIPTS}")
foreach(script ${scripts})
  file(READ ${script} body)
  string(APPEND text "${body}")
  if(NOT text MATCHES "\n$")
    string(APPEND text "\n")
  endif()
endforeach()
file(WRITE ${OUTPUT}.new "${text}")
file(COPY_FILE ${OUTPUT}.new ${OUTPUT} ONLY_IF_DIFFERENT)
file(REMOVE ${OUTPUT}.new)
