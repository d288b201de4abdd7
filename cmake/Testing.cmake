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

# add_gtest(NAME SOURCES a.cpp b.cpp LIBS lib1 lib2 [POSTGRESQL])
# One GoogleTest program; each test case becomes its own CTest test.
# POSTGRESQL: every case runs with the run's cluster, whose runs folder the
# program knows as BRENVOX_TEST_POSTGRESQL_RUNS.
function(add_gtest name)
  cmake_parse_arguments(T "POSTGRESQL" "" "SOURCES;LIBS" ${ARGN})
  add_executable(${name} ${T_SOURCES})
  target_link_libraries(${name} PRIVATE ${T_LIBS} GTest::gtest GTest::gtest_main GTest::gmock)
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
