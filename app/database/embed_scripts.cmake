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
  get_filename_component(name ${script} NAME_WE)
  string(APPEND text "\nstd::string_view ${name}_script() {\n  return R\"dal(${body})dal\";\n}\n")
endforeach()
string(APPEND text "\n}  // namespace ${NAMESPACE}\n")
file(WRITE ${OUTPUT}.new "${text}")
file(COPY_FILE ${OUTPUT}.new ${OUTPUT} ONLY_IF_DIFFERENT)
file(REMOVE ${OUTPUT}.new)
