# brenvox_qt_test_library(LIBS_VAR)
# Replaces Qt6::Test in the list LIBS_VAR with Qt's test library without
# the two macros Qt's own target defines with each program's source and
# build folder (for QFINDTESTDATA, which no test here uses): full paths
# compiled in would differ in every clone and so miss the compiler cache.
function(brenvox_qt_test_library libs_var)
  if(NOT "Qt6::Test" IN_LIST ${libs_var})
    return()
  endif()
  if(NOT TARGET brenvox_qt_test)
    find_package(Qt6 REQUIRED COMPONENTS Core Test)
    get_target_property(includes Qt6::Test INTERFACE_INCLUDE_DIRECTORIES)
    add_library(brenvox_qt_test INTERFACE)
    target_link_libraries(brenvox_qt_test INTERFACE $<LINK_ONLY:Qt6::Test> Qt6::Core)
    target_include_directories(brenvox_qt_test SYSTEM INTERFACE ${includes})
    # What else Qt's target asks of its users: Qt is built for -fPIC users.
    target_compile_definitions(brenvox_qt_test INTERFACE QT_TESTLIB_LIB)
    target_compile_options(brenvox_qt_test INTERFACE -fPIC)
  endif()
  set(libs ${${libs_var}})
  list(TRANSFORM libs REPLACE "^Qt6::Test$" brenvox_qt_test)
  set(${libs_var} ${libs} PARENT_SCOPE)
endfunction()
