# One CTest test per GoogleTest suite instead of one per case: a process
# start costs more than most cases (under AddressSanitizer the start and the
# leak check at exit are about 0.2 CPU-s), and the cases of a suite share
# their fixture's setup. A suite of many cases is split into shards so that
# ctest can still spread it over several jobs.
#
# gtest_suite_tests(TARGET [OWN_PROCESS] [PROPERTIES prop value ...])
# Lists the program's suites after every link (as gtest_discover_tests does)
# and adds for each a test named "<program>: <suite>" (with " <i>/<n>" after
# it for a shard) that runs its cases; programs may share a suite's name. PROPERTIES are given to every test; a TIMEOUT
# among them is the limit of one case, which the suite's test multiplies by
# its cases (at most 10 of them). OWN_PROCESS: the program keeps state for
# the whole process (the engine's system folder, say), so each case runs in
# a process of its own, a test named "<program>: <suite>.<case>".
#
# A failing or skipped case is named in the test's output by GoogleTest's own
# summary ([  FAILED  ] / [  SKIPPED ] lines); a case that crashes is the
# last "[ RUN      ]" line.

set(_BRENVOX_GTEST_SUITES_SCRIPT ${CMAKE_CURRENT_LIST_FILE})

# Cases run in one process; a suite of more runs as several shards.
set(BRENVOX_GTEST_CASES_PER_SHARD 12)

if(NOT CMAKE_SCRIPT_MODE_FILE)
  function(gtest_suite_tests target)
    cmake_parse_arguments(S "OWN_PROCESS" "" "PROPERTIES" ${ARGN})
    set(base "${CMAKE_CURRENT_BINARY_DIR}/${target}_suites")
    set(include_file "${base}_include.cmake")
    set(tests_file "${base}_tests.cmake")
    # A list in a -D argument would be split; the properties pass through a
    # file written at configure time instead.
    set(properties_file "${base}_properties.cmake")
    set(props)
    foreach(item IN LISTS S_PROPERTIES)
      string(APPEND props " [==[${item}]==]")
    endforeach()
    file(WRITE "${properties_file}" "set(properties${props})\n")
    set(own_process)
    if(S_OWN_PROCESS)
      set(own_process -D OWN_PROCESS=TRUE)
    endif()
    set(list_suites
        "${CMAKE_COMMAND}"
        -D "PROGRAM=${target}"
        -D "EXECUTABLE=$<TARGET_FILE:${target}>"
        -D "WORKING_DIR=${CMAKE_CURRENT_BINARY_DIR}"
        -D "PROPERTIES_FILE=${properties_file}"
        -D "TESTS_FILE=${tests_file}"
        -D "CASES_PER_SHARD=${BRENVOX_GTEST_CASES_PER_SHARD}"
        ${own_process}
        -P "${_BRENVOX_GTEST_SUITES_SCRIPT}")
    add_custom_command(TARGET ${target} POST_BUILD BYPRODUCTS "${tests_file}" COMMAND ${list_suites} VERBATIM)
    # A program linked before its tree listed suites (a tree built by an
    # earlier version of this file) has no list yet: ctest makes it then.
    list(JOIN list_suites "]==] [==[" quoted)
    string(CONCAT include
      "if(NOT EXISTS \"${tests_file}\" AND EXISTS \"$<TARGET_FILE:${target}>\")\n"
      "  execute_process(COMMAND [==[${quoted}]==])\n"
      "endif()\n"
      "if(EXISTS \"${tests_file}\")\n"
      "  include(\"${tests_file}\")\n"
      "else()\n"
      "  add_test(${target}_NOT_BUILT ${target}_NOT_BUILT)\n"
      "endif()\n")
    file(GENERATE OUTPUT "${include_file}" CONTENT "${include}")
    set_property(DIRECTORY APPEND PROPERTY TEST_INCLUDE_FILES "${include_file}")
  endfunction()
  return()
endif()

# Script mode: run after the program is linked.
include(${PROPERTIES_FILE})
execute_process(COMMAND "${EXECUTABLE}" --gtest_list_tests
  WORKING_DIRECTORY "${WORKING_DIR}" TIMEOUT 60
  OUTPUT_VARIABLE listing ERROR_VARIABLE errors RESULT_VARIABLE result)
if(NOT result EQUAL 0)
  file(REMOVE "${TESTS_FILE}")
  message(FATAL_ERROR "listing the tests of ${EXECUTABLE} failed (${result}):\n${listing}\n${errors}")
endif()

# The properties, as name and value, without TIMEOUT (the limit of one
# case) and ENVIRONMENT_MODIFICATION, which a shard extends.
set(case_timeout)
set(modifications)
set(others)
set(key)
foreach(item IN LISTS properties)
  if(NOT key)
    set(key ${item})
    continue()
  endif()
  if(key STREQUAL "TIMEOUT")
    set(case_timeout ${item})
  elseif(key STREQUAL "ENVIRONMENT_MODIFICATION")
    list(APPEND modifications ${item})
  else()
    list(APPEND others "${key} [==[${item}]==]")
  endif()
  set(key)
endforeach()
list(JOIN others " " others)

# Suites and how many cases each has, in the program's order.
string(REPLACE ";" "\\;" listing "${listing}")
string(REPLACE "\n" ";" lines "${listing}")
set(suites)
foreach(line IN LISTS lines)
  if(line MATCHES "^([^ #][^ #]*)\\.( |$)")
    set(suite ${CMAKE_MATCH_1})
    list(APPEND suites ${suite})
    set(cases_${suite} 0)
  elseif(line MATCHES "^  ([^ ]+)" AND DEFINED suite)
    math(EXPR cases_${suite} "${cases_${suite}} + 1")
    list(APPEND names_${suite} ${CMAKE_MATCH_1})
  endif()
endforeach()

set(out "")
if(OWN_PROCESS)
  if(case_timeout)
    set(case_timeout "TIMEOUT ${case_timeout}")
  endif()
  if(modifications)
    set(modifications "ENVIRONMENT_MODIFICATION [==[${modifications}]==]")
  endif()
  foreach(suite IN LISTS suites)
    foreach(case IN LISTS names_${suite})
      set(name "${PROGRAM}: ${suite}.${case}")
      string(APPEND out
        "add_test([==[${name}]==] [==[${EXECUTABLE}]==] [==[--gtest_filter=${suite}.${case}]==] --gtest_also_run_disabled_tests)\n"
        "set_tests_properties([==[${name}]==] PROPERTIES WORKING_DIRECTORY [==[${WORKING_DIR}]==] ${case_timeout} ${others} ${modifications})\n")
    endforeach()
  endforeach()
  set(suites)
endif()
foreach(suite IN LISTS suites)
  set(cases ${cases_${suite}})
  math(EXPR shards "(${cases} + ${CASES_PER_SHARD} - 1) / ${CASES_PER_SHARD}")
  if(shards LESS 1)
    set(shards 1)
  endif()
  # The limit: a case's own times the cases one process runs (at most 10),
  # or ctest's default when the program sets none.
  set(timeout)
  if(case_timeout)
    math(EXPR per_process "(${cases} + ${shards} - 1) / ${shards}")
    if(per_process GREATER 10)
      set(per_process 10)
    endif()
    math(EXPR limit "${case_timeout} * ${per_process}")
    set(timeout "TIMEOUT ${limit}")
  endif()
  math(EXPR last "${shards} - 1")
  foreach(index RANGE ${last})
    set(name "${PROGRAM}: ${suite}")
    set(environment ${modifications})
    if(shards GREATER 1)
      math(EXPR number "${index} + 1")
      string(APPEND name " ${number}/${shards}")
      list(APPEND environment GTEST_TOTAL_SHARDS=set:${shards} GTEST_SHARD_INDEX=set:${index})
    endif()
    if(environment)
      set(environment "ENVIRONMENT_MODIFICATION [==[${environment}]==]")
    endif()
    string(APPEND out
      "add_test([==[${name}]==] [==[${EXECUTABLE}]==] [==[--gtest_filter=${suite}.*]==] --gtest_also_run_disabled_tests)\n"
      "set_tests_properties([==[${name}]==] PROPERTIES WORKING_DIRECTORY [==[${WORKING_DIR}]==] ${timeout} ${others} ${environment})\n")
  endforeach()
endforeach()
file(WRITE "${TESTS_FILE}" "${out}")
