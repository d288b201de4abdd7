# embed_file(SOURCES_VAR IN file NAME symbol NAMESPACE ns)
# Data files that ship inside a program: appends to SOURCES_VAR a generated
# source holding the bytes of IN (see embed_file.cmake).
set(EMBED_FILE_SCRIPT ${CMAKE_CURRENT_LIST_DIR}/embed_file.cmake)
function(embed_file sources_var)
  cmake_parse_arguments(E "" "IN;NAME;NAMESPACE" "" ${ARGN})
  set(out ${CMAKE_CURRENT_BINARY_DIR}/${E_NAME}_bytes.cpp)
  add_custom_command(OUTPUT ${out}
    COMMAND ${CMAKE_COMMAND} -DIN=${E_IN} -DOUT=${out} -DNAME=${E_NAME} -DNAMESPACE=${E_NAMESPACE}
            -P ${EMBED_FILE_SCRIPT}
    DEPENDS ${E_IN} ${EMBED_FILE_SCRIPT}
    COMMENT "Embedding ${E_IN}")
  set(${sources_var} ${${sources_var}} ${out} PARENT_SCOPE)
endfunction()
