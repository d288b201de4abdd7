# Shared helpers for the tests of every area.
find_package(GTest REQUIRED)
include(GoogleTest)
include(GTestSuites)
include(QtTestLibrary)

# The private PostgreSQL clusters of this build tree's tests, one per ctest
# run: the fixture "postgresql" (dataserver/store/postgresql/tests) starts
# the run's cluster and writes its conninfo, one line, to the file
# BRENVOX_TEST_POSTGRESQL_RUNS/<ctest's process id>/conninfo. A test that
# needs it declares FIXTURES_REQUIRED postgresql and reads that file through
# its parent's process id (a script test gets the runs folder as an argument).
set(BRENVOX_TEST_POSTGRESQL_RUNS ${CMAKE_BINARY_DIR}/postgresql-test-runs)

# Every test carries one of these labels; `ctest -L unit` is the quick loop.
#   unit        in-process checks of one piece, no server, program or cluster
#   scenario    whole programs or a real server driven end to end
#   desktop     a real window under a virtual X display
#   postgresql  needs the run's PostgreSQL cluster
set(BRENVOX_TEST_LABELS unit scenario desktop postgresql)

function(_brenvox_check_test_label label)
  if(NOT label IN_LIST BRENVOX_TEST_LABELS)
    message(FATAL_ERROR "test label \"${label}\" is none of: ${BRENVOX_TEST_LABELS}")
  endif()
endfunction()

# add_gtest(NAME SOURCES a.cpp b.cpp LIBS lib1 lib2 [POSTGRESQL] [OWN_PROCESS] [LABEL l])
# One GoogleTest program; each suite becomes a CTest test (GTestSuites.cmake),
# labelled LABEL (unit when not given, postgresql with POSTGRESQL).
# OWN_PROCESS: every case runs in a fresh process (see gtest_suite_tests).
# POSTGRESQL: every case runs with the run's cluster. The program is built
# with BRENVOX_TEST_POSTGRESQL_RUNS defined and finds the runs folder in the
# environment variable of that name: a path compiled in would differ in
# every clone and so miss the compiler cache.
function(add_gtest name)
  cmake_parse_arguments(T "POSTGRESQL;OWN_PROCESS" "LABEL" "SOURCES;LIBS" ${ARGN})
  add_executable(${name} ${T_SOURCES})
  # Its files compile in batches as a library's do (LibraryBatches.cmake).
  batch_library_sources(${name})
  brenvox_qt_test_library(T_LIBS)
  target_link_libraries(${name} PRIVATE ${T_LIBS} GTest::gtest GTest::gtest_main GTest::gmock)
  set(label unit)
  if(T_LABEL)
    set(label ${T_LABEL})
  endif()
  set(cluster)
  if(T_POSTGRESQL)
    target_compile_definitions(${name} PRIVATE BRENVOX_TEST_POSTGRESQL_RUNS)
    set(label postgresql)
    # ENVIRONMENT already holds the sanitizer's options (see below), so the
    # runs folder comes through the other environment property.
    set(cluster FIXTURES_REQUIRED postgresql
        ENVIRONMENT_MODIFICATION "BRENVOX_TEST_POSTGRESQL_RUNS=set:${BRENVOX_TEST_POSTGRESQL_RUNS}")
  endif()
  _brenvox_check_test_label(${label})
  # The properties reach set_tests_properties as one flat list, so a
  # list-valued ENVIRONMENT keeps only its first entry: UBSAN_OPTIONS is
  # set by test.sh for the whole run instead.
  # intercept_tls_get_addr=0: the leak checker's own record of the dynamic
  # thread-local blocks of libraries a program loads later (libpq and what
  # it loads) can hold a bogus range on this C library, and scanning it
  # crashes the checker at exit. Those blocks are then not scanned for
  # pointers, which can only add leak reports, never hide one.
  set(own_process)
  if(T_OWN_PROCESS)
    set(own_process OWN_PROCESS)
  endif()
  gtest_suite_tests(${name} ${own_process}
    PROPERTIES ${cluster} LABELS ${label}
    ENVIRONMENT "ASAN_OPTIONS=detect_leaks=1:abort_on_error=0:intercept_tls_get_addr=0")
endfunction()

# label_tests(LABEL)
# Gives LABEL to every test that add_test makes in the calling folder and
# that has no label of its own; one that needs, starts or stops the
# PostgreSQL cluster is labelled postgresql. It runs when the folder's
# CMakeLists.txt ends, so it may be called anywhere in it.
function(label_tests label)
  _brenvox_check_test_label(${label})
  # A deferred call reads its arguments when it runs: pass the value.
  cmake_language(EVAL CODE "cmake_language(DEFER CALL _brenvox_label_tests ${label})")
endfunction()

function(_brenvox_label_tests label)
  get_property(tests DIRECTORY PROPERTY TESTS)
  foreach(test IN LISTS tests)
    get_test_property(${test} LABELS own)
    if(own)
      continue()
    endif()
    set(fixtures)
    foreach(property FIXTURES_REQUIRED FIXTURES_SETUP FIXTURES_CLEANUP)
      get_test_property(${test} ${property} named)
      if(named)
        list(APPEND fixtures ${named})
      endif()
    endforeach()
    if("postgresql" IN_LIST fixtures)
      set_tests_properties(${test} PROPERTIES LABELS postgresql)
    else()
      set_tests_properties(${test} PROPERTIES LABELS ${label})
    endif()
  endforeach()
endfunction()

# Subfolders of DIR that hold a CMakeLists.txt, added in name order.
function(add_subdirectories_of dir)
  file(GLOB children RELATIVE ${dir} ${dir}/*)
  list(SORT children)
  foreach(child ${children})
    if(IS_DIRECTORY ${dir}/${child} AND EXISTS ${dir}/${child}/CMakeLists.txt)
      add_subdirectory(${dir}/${child})
    endif()
  endforeach()
endfunction()

# relative_path_definitions(TARGET NAME=path ...)
# Defines each NAME for TARGET as a string: PATH (a generator expression may
# give it) relative to the folder of TARGET's own file, which the program
# turns back into a full path at run time with beside_this_program()
# (platform/os/tests/beside_this_program.h). A full build path compiled in
# would differ in every clone and so miss the compiler cache.
function(relative_path_definitions target)
  foreach(pair IN LISTS ARGN)
    if(NOT pair MATCHES "^([A-Za-z_][A-Za-z0-9_]*)=(.+)$")
      message(FATAL_ERROR "relative_path_definitions: \"${pair}\" is no NAME=path")
    endif()
    target_compile_definitions(${target} PRIVATE
      "${CMAKE_MATCH_1}=\"$<PATH:RELATIVE_PATH,${CMAKE_MATCH_2},$<TARGET_FILE_DIR:${target}>>\"")
  endforeach()
endfunction()
