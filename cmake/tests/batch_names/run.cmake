# Runs the batch checker on the fixture batches beside this file and checks
# what it finds in each.
# Usage: cmake -DCHECKER=<batch_names> -DROOT=<source root> -DWORK=<folder> -P run.cmake
set(here ${CMAKE_CURRENT_LIST_DIR})
set(failures "")
# Each case: the exit code it must give and texts its output must hold.
set(clean_code 0)
set(clean_texts "1 batches checked")
set(overload_code 1)
set(overload_texts "\"before\" is file-local" "\"kRight\" is file-local"
    "\"step_done\", file-local in cmake/tests/batch_names/overload_second.cpp:4, meets cmake/tests/batch_names/shop_steps.h" "3 problem(s)")
set(leaks_code 1)
set(leaks_texts "\"using namespace std::chrono\" reaches" "macro STEP of"
    "defines _FILE_OFFSET_BITS before an include" "which names to_string" "4 problem(s)")
# A directive inside a namespace of its own reaches no file that leaves
# that namespace alone, and does reach one that opens it again.
set(contained_code 0)
set(contained_texts "1 batches checked")
set(reopened_code 1)
set(reopened_texts "\"using namespace std::chrono\" reaches" "1 problem(s)")
foreach(name clean overload leaks contained reopened)
  set(want ${${name}_code})
  set(texts ${${name}_texts})
  file(WRITE ${WORK}/${name}.manifest "${here}/${name}.batch\n")
  execute_process(COMMAND ${CHECKER} ${ROOT} ${WORK}/${name}.manifest
                  RESULT_VARIABLE code OUTPUT_VARIABLE out ERROR_VARIABLE err)
  if(NOT code EQUAL want)
    string(APPEND failures "${name}: exit ${code}, expected ${want}\n${out}${err}")
  endif()
  foreach(text IN LISTS texts)
    string(FIND "${out}" "${text}" at)
    if(at LESS 0)
      string(APPEND failures "${name}: no \"${text}\" in:\n${out}")
    endif()
  endforeach()
endforeach()
if(failures)
  message(FATAL_ERROR "${failures}")
endif()
