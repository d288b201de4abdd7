# Writes OUTPUT, a C++ source that defines the text of each DAL script of
# SCRIPTS (paths joined by commas, relative to FOLDER) as declared in HEADER,
# in the namespace NAMESPACE: the script demo/customers.dal becomes
# customers_script().
set(text "// Made by embed_scripts.cmake from DAL scripts of app/database.\n")
string(APPEND text "#include \"${HEADER}\"\n\nnamespace ${NAMESPACE} {\n")
string(REPLACE "," ";" scripts "${SCRIPTS}")
foreach(script ${scripts})
  file(READ ${FOLDER}/${script} body)
  string(FIND "${body}" ")dal\"" clash)
  if(NOT clash EQUAL -1)
    message(FATAL_ERROR "${script} holds the text that ends the embedded string")
  endif()
  # The scripts are Latin-1: a byte above 127 goes as an escape in a literal
  # of its own, since a source that is not UTF-8 is not portable C++.
  foreach(code RANGE 128 255)
    string(ASCII ${code} byte)
    math(EXPR hex "${code}" OUTPUT_FORMAT HEXADECIMAL)
    string(SUBSTRING ${hex} 2 2 hex)
    string(REPLACE "${byte}" ")dal\" \"\\x${hex}\" R\"dal(" body "${body}")
  endforeach()
  get_filename_component(name ${script} NAME_WE)
  string(APPEND text "\nstd::string_view ${name}_script() {\n  return R\"dal(${body})dal\";\n}\n")
endforeach()
string(APPEND text "\n}  // namespace ${NAMESPACE}\n")
file(WRITE ${OUTPUT}.new "${text}")
file(COPY_FILE ${OUTPUT}.new ${OUTPUT} ONLY_IF_DIFFERENT)
file(REMOVE ${OUTPUT}.new)
