# Precompiled headers where most of a file's compile time goes to the same
# big headers: the test programs (GoogleTest and the standard library, and
# Qt's widgets for those on the Qt backend) and the Qt backend itself.
# Project headers stay out: a change to one would rebuild every user of the
# precompiled copy.
#
# Only with Clang: GCC 12 drops the "#pragma GCC diagnostic" state of a
# precompiled header, and libstdc++ relies on it (char_traits.h) to silence
# -Warray-bounds and -Wstringop-* reports that GCC 12 makes in error on
# inlined string code; with -Werror those break test programs that are fine.
option(BRENVOX_PRECOMPILE_HEADERS "Precompile the heavy headers of the test programs and the Qt backend (Clang)" ON)
if(NOT CMAKE_CXX_COMPILER_ID STREQUAL "Clang")
  set(BRENVOX_PRECOMPILE_HEADERS OFF)
endif()

set(_brenvox_pch_standard
  <algorithm> <chrono> <filesystem> <fstream> <functional> <map> <memory>
  <optional> <set> <sstream> <string> <string_view> <thread> <vector>)
# Not Qt's test header: it tests macros that Qt's test target defines with
# each program's own folder, which would make the copy unfit for the others.
set(_brenvox_pch_qt <QtWidgets>)

# Each copy is made by a holder target whose flags match its users': the
# compiler refuses a copy made with other code-model flags or macros than
# its user's. The holder's launcher also writes the copy's sum (see
# precompiled_header_sum.sh), and takes nothing from the compiler cache.
function(_brenvox_pch_holder name)
  cmake_parse_arguments(H "" "" "LIBS;HEADERS" ${ARGN})
  file(CONFIGURE OUTPUT ${CMAKE_BINARY_DIR}/precompiled_headers/holder.cpp CONTENT "")
  add_library(${name} OBJECT ${CMAKE_BINARY_DIR}/precompiled_headers/holder.cpp)
  target_link_libraries(${name} PRIVATE ${H_LIBS})
  # A copy keeps no time stamps of its headers, so that its sum alone
  # stands for it.
  target_compile_options(${name} PRIVATE -Xclang -fno-pch-timestamp)
  target_precompile_headers(${name} PRIVATE ${H_HEADERS})
  set_target_properties(${name} PROPERTIES CXX_COMPILER_LAUNCHER
    "${PROJECT_SOURCE_DIR}/cmake/precompiled_header_sum.sh;${PROJECT_SOURCE_DIR}")
endfunction()

# TARGET's C++ files compile with HOLDER's copy. CMake's own way of sharing
# a copy names its header by full path on the command line, which differs
# in every clone and so misses the compiler cache; the copy alone, named
# where the cache makes it relative, is enough for Clang. The cache hashes
# the copy's sum in its place, and is told that a copy written moments
# before, and the macros it holds, are fine to hash as an include.
function(_brenvox_pch_user target holder)
  get_target_property(dir ${holder} BINARY_DIR)
  set(copy ${dir}/CMakeFiles/${holder}.dir/cmake_pch.hxx.pch)
  add_dependencies(${target} ${holder})
  target_compile_options(${target} PRIVATE
    $<$<COMPILE_LANGUAGE:CXX>:-include-pch> $<$<COMPILE_LANGUAGE:CXX>:${copy}>)
  if(CMAKE_CXX_COMPILER_LAUNCHER MATCHES "ccache")
    set_target_properties(${target} PROPERTIES CXX_COMPILER_LAUNCHER
      "env;CCACHE_PCH_EXTSUM=1;CCACHE_SLOPPINESS=pch_defines,time_macros,include_file_mtime,include_file_ctime;${CMAKE_CXX_COMPILER_LAUNCHER}")
  endif()
endfunction()

# brenvox_precompile_test_headers(TARGET LIBS...)
# Gives test program TARGET, linked with LIBS, the precompiled copy of its kind.
function(brenvox_precompile_test_headers target)
  if(NOT BRENVOX_PRECOMPILE_HEADERS)
    return()
  endif()
  if("Qt6::Test" IN_LIST ARGN)
    # Qt's targets ask their users for -fPIC, the holder's own code model.
    set(holder brenvox_pch_qt_tests)
    if(NOT TARGET ${holder})
      find_package(Qt6 REQUIRED COMPONENTS Widgets)
      _brenvox_pch_holder(${holder} LIBS GTest::gtest Qt6::Widgets
                          HEADERS <gtest/gtest.h> ${_brenvox_pch_standard} ${_brenvox_pch_qt})
    endif()
  else()
    # A program compiles as a position-independent executable, not as a
    # library's -fPIC: the holder does the same.
    set(holder brenvox_pch_tests)
    if(NOT TARGET ${holder})
      _brenvox_pch_holder(${holder} LIBS GTest::gtest HEADERS <gtest/gtest.h> ${_brenvox_pch_standard})
      set_target_properties(${holder} PROPERTIES POSITION_INDEPENDENT_CODE OFF)
      target_compile_options(${holder} PRIVATE -fPIE)
    endif()
  endif()
  _brenvox_pch_user(${target} ${holder})
endfunction()

# brenvox_precompile_qt_headers(TARGET)
# A library on Qt's widgets (built -fPIC, as Qt asks).
function(brenvox_precompile_qt_headers target)
  if(NOT BRENVOX_PRECOMPILE_HEADERS)
    return()
  endif()
  set(holder brenvox_pch_qt)
  if(NOT TARGET ${holder})
    find_package(Qt6 REQUIRED COMPONENTS Widgets)
    _brenvox_pch_holder(${holder} LIBS Qt6::Widgets HEADERS ${_brenvox_pch_standard} ${_brenvox_pch_qt})
  endif()
  _brenvox_pch_user(${target} ${holder})
endfunction()
