# Writes OUTPUT, a C++ source that defines the text of each DAL script of
# SCRIPTS (names joined by commas, in FOLDER) as declared in app/database/schema_scripts.h: the
# script users_database.dal becomes users_database_script().
set(text "// Made by embed_scripts.cmake from the DAL scripts in app/database.\n")
string(APPEND text "#include \"app/database/schema_scripts.h\"\n\nnamespace tavrel::schema {\n")
string(REPLACE "," ";" scripts "${SCRIPTS}")
foreach(script ${scripts})
  file(READ ${FOLDER}/${script} body)
  string(FIND "${body}" ")dal\"" clash)
  if(NOT clash EQUAL -1)
    message(FATAL_ERROR "${script} holds the text that ends the embedded string")
  endif()
  string(REGEX REPLACE "\\.dal$" "" name ${script})
  string(APPEND text "\nstd::string_view ${name}_script() {\n  return R\"dal(${body})dal\";\n}\n")
endforeach()
string(APPEND text "\n}  // namespace tavrel::schema\n")
file(WRITE ${OUTPUT}.new "${text}")
file(COPY_FILE ${OUTPUT}.new ${OUTPUT} ONLY_IF_DIFFERENT)
file(REMOVE ${OUTPUT}.new)
