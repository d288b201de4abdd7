# Shared helpers for the tests of every area.
find_package(GTest REQUIRED)
include(GoogleTest)

# The private PostgreSQL clusters of this build tree's tests, one per ctest
# run: the fixture "postgresql" (dataserver/store/postgresql/tests) starts
# the run's cluster and writes its conninfo, one line, to the file
# BRENVOX_TEST_POSTGRESQL_RUNS/<ctest's process id>/conninfo. A test that
# needs it declares FIXTURES_REQUIRED postgresql and reads that file through
# its parent's process id (a script test gets the runs folder as an argument).
set(BRENVOX_TEST_POSTGRESQL_RUNS ${CMAKE_BINARY_DIR}/postgresql-test-runs)

# GoogleTest's header (and Qt's, for the tests on the Qt backend) costs each
# test file seconds to compile: the test programs reuse one precompiled copy
# each. A precompiled header serves only code built with the same code model,
# so the test programs build position-independent code as the libraries do.
find_package(Qt6 QUIET COMPONENTS Widgets Test)
file(CONFIGURE OUTPUT ${CMAKE_BINARY_DIR}/precompiled_test_headers.cpp CONTENT "")
function(add_precompiled_test_headers name)
  add_library(${name} OBJECT ${CMAKE_BINARY_DIR}/precompiled_test_headers.cpp)
  target_link_libraries(${name} PRIVATE GTest::gtest ${ARGN})
  target_precompile_headers(${name} PRIVATE <gtest/gtest.h>)
endfunction()
add_precompiled_test_headers(brenvox_test_headers)
if(TARGET Qt6::Test)
  add_precompiled_test_headers(brenvox_qt_test_headers Qt6::Widgets)
  target_precompile_headers(brenvox_qt_test_headers PRIVATE <QApplication>)
endif()

# add_gtest(NAME SOURCES a.cpp b.cpp LIBS lib1 lib2 [POSTGRESQL])
# One GoogleTest program; each test case becomes its own CTest test.
# POSTGRESQL: every case runs with the run's cluster, whose runs folder the
# program knows as BRENVOX_TEST_POSTGRESQL_RUNS.
function(add_gtest name)
  cmake_parse_arguments(T "POSTGRESQL" "" "SOURCES;LIBS" ${ARGN})
  add_executable(${name} ${T_SOURCES})
  target_link_libraries(${name} PRIVATE ${T_LIBS} GTest::gtest GTest::gtest_main GTest::gmock)
  target_compile_options(${name} PRIVATE -fPIC -Winvalid-pch)
  # The headers are C++: a test's C sources (a caller's routines) go without.
  set(c_sources ${T_SOURCES})
  list(FILTER c_sources INCLUDE REGEX "\\.c$")
  if(c_sources)
    set_source_files_properties(${c_sources} PROPERTIES SKIP_PRECOMPILE_HEADERS ON)
  endif()
  if("Qt6::Test" IN_LIST T_LIBS)
    target_precompile_headers(${name} REUSE_FROM brenvox_qt_test_headers)
  else()
    target_precompile_headers(${name} REUSE_FROM brenvox_test_headers)
  endif()
  set(cluster)
  if(T_POSTGRESQL)
    target_compile_definitions(${name} PRIVATE BRENVOX_TEST_POSTGRESQL_RUNS="${BRENVOX_TEST_POSTGRESQL_RUNS}")
    set(cluster FIXTURES_REQUIRED postgresql)
  endif()
  # The properties reach set_tests_properties as one flat list, so a
  # list-valued ENVIRONMENT keeps only its first entry: UBSAN_OPTIONS is
  # set by test.sh for the whole run instead.
  # NO_PRETTY_VALUES: a parameterised case is named by its suite's name
  # generator alone, without its parameter's printed bytes after it.
  gtest_discover_tests(${name} DISCOVERY_TIMEOUT 60 NO_PRETTY_VALUES
    PROPERTIES ${cluster}
    ENVIRONMENT "ASAN_OPTIONS=detect_leaks=1:abort_on_error=0")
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
