# The sources of libraries and test programs compile in batches, one
# translation unit per batch: most of a file's compile time goes to the
# headers it shares with its neighbours. A batch shares one scope between its
# files, so the test build.batch_names (cmake/batch_names.cpp) fails when a
# file's file-local names, macros or namespace-scope using-directives can
# reach another file of its batch. A batch includes its files by their path
# from the project root, which is on the include path: CMake's own unity
# build would include them by absolute path, which differs in every clone
# and so misses the compiler cache.
set(BRENVOX_LIBRARY_BATCH_SIZE 8)

# batch_library_sources(TARGET)
# Compiles the C++ files of TARGET, a library or a program, in batches. The
# batches are made when the top folder's CMakeLists.txt ends: sources and
# source properties set after the call count, and folders that build a
# library's files again (the fuzzers with their own instrumentation) still
# read its own list of files. A file stays alone when it is no C++ file of
# the source tree, is generated, has compile settings of its own, or is
# built again by a fuzzer that also links the library
# (built_again_beside_library).
function(batch_library_sources target)
  get_property(targets GLOBAL PROPERTY BRENVOX_BATCHED_LIBRARIES)
  if(NOT targets)
    cmake_language(DEFER DIRECTORY ${PROJECT_SOURCE_DIR} CALL _brenvox_batch_libraries)
  endif()
  set_property(GLOBAL APPEND PROPERTY BRENVOX_BATCHED_LIBRARIES ${target})
endfunction()

# built_again_beside_library(PROGRAM COPY FILES...)
# PROGRAM links COPY, a library that builds FILES (full paths) again with
# settings of its own. A library of PROGRAM's other links that holds one of
# FILES keeps it out of its batches: a batch of it pulled in for another of
# its files would define that file's names a second time. A library the
# program does not link batches all its files.
function(built_again_beside_library program copy)
  set_property(GLOBAL APPEND PROPERTY BRENVOX_PROGRAMS_WITH_COPIES ${program})
  set_property(TARGET ${program} PROPERTY BRENVOX_LIBRARY_COPY ${copy})
  set_property(TARGET ${program} PROPERTY BRENVOX_FILES_BUILT_AGAIN ${ARGN})
endfunction()

# Sets OUT to the targets TARGET links, directly or through others. A
# generator expression counts every target it names, as if each applied.
function(_brenvox_link_closure target out)
  set(seen)
  set(todo ${target})
  while(todo)
    list(POP_FRONT todo at)
    if(NOT TARGET ${at})
      continue()
    endif()
    get_target_property(aliased ${at} ALIASED_TARGET)
    if(aliased)
      set(at ${aliased})
    endif()
    if(at IN_LIST seen)
      continue()
    endif()
    list(APPEND seen ${at})
    set(links)
    foreach(property LINK_LIBRARIES INTERFACE_LINK_LIBRARIES)
      get_target_property(value ${at} ${property})
      if(value)
        list(APPEND links ${value})
      endif()
    endforeach()
    foreach(link IN LISTS links)
      string(REGEX MATCHALL "[A-Za-z0-9_.+:-]+" words "${link}")
      foreach(word IN LISTS words)
        if(TARGET ${word})
          list(APPEND todo ${word})
        endif()
      endforeach()
    endforeach()
  endwhile()
  set(${out} ${seen} PARENT_SCOPE)
endfunction()

function(_brenvox_batch_libraries)
  get_property(programs GLOBAL PROPERTY BRENVOX_PROGRAMS_WITH_COPIES)
  foreach(program IN LISTS programs)
    get_target_property(copy ${program} BRENVOX_LIBRARY_COPY)
    get_target_property(files ${program} BRENVOX_FILES_BUILT_AGAIN)
    _brenvox_link_closure(${program} linked)
    foreach(library IN LISTS linked)
      if(NOT library STREQUAL copy AND NOT library STREQUAL program)
        set_property(GLOBAL APPEND PROPERTY BRENVOX_BUILT_AGAIN_BESIDE_${library} ${files})
      endif()
    endforeach()
  endforeach()
  get_property(targets GLOBAL PROPERTY BRENVOX_BATCHED_LIBRARIES)
  foreach(target IN LISTS targets)
    _brenvox_batch_library_sources(${target})
  endforeach()
  _brenvox_add_batch_check()
endfunction()

function(_brenvox_batch_library_sources target)
  get_target_property(sources ${target} SOURCES)
  get_target_property(dir ${target} SOURCE_DIR)
  set(alone)
  set(plain)
  set(last)   # files whose using-directives must reach no other file
  get_property(built_again GLOBAL PROPERTY BRENVOX_BUILT_AGAIN_BESIDE_${target})
  foreach(source IN LISTS sources)
    if(source MATCHES "\\$<")
      list(APPEND alone ${source})  # a generator expression: left as it is
      continue()
    endif()
    get_filename_component(full ${source} ABSOLUTE BASE_DIR ${dir})
    file(RELATIVE_PATH relative ${PROJECT_SOURCE_DIR} ${full})
    set(own_settings)
    foreach(property COMPILE_DEFINITIONS COMPILE_OPTIONS COMPILE_FLAGS INCLUDE_DIRECTORIES GENERATED)
      get_source_file_property(value ${full} DIRECTORY ${dir} ${property})
      if(value)
        set(own_settings ${property})
      endif()
    endforeach()
    string(FIND "${full}/" "${PROJECT_BINARY_DIR}/" in_build)
    if(NOT source MATCHES "\\.cpp$" OR relative MATCHES "^\\.\\./" OR in_build EQUAL 0 OR own_settings
       OR full IN_LIST built_again)
      # By full path: this runs in the top folder, not the target's.
      list(APPEND alone ${full})
      continue()
    endif()
    # A using-directive closes its file's batch unless it sits inside a
    # namespace named after the file, which no other file opens.
    get_filename_component(stem ${full} NAME_WE)
    file(STRINGS ${full} lines REGEX "^(using namespace |namespace [A-Za-z0-9_:]+ {)")
    set(contained FALSE)
    set(closes FALSE)
    foreach(line IN LISTS lines)
      if(line MATCHES "^namespace ([A-Za-z0-9_:]+) {")
        string(REGEX REPLACE ".*:" "" innermost "${CMAKE_MATCH_1}")
        if(innermost STREQUAL stem)
          set(contained TRUE)
        endif()
      elseif(NOT contained)
        set(closes TRUE)
        break()
      endif()
    endforeach()
    if(closes)
      list(APPEND last ${relative})
    else()
      list(APPEND plain ${relative})
    endif()
  endforeach()
  list(LENGTH plain plain_count)
  list(LENGTH last last_count)
  math(EXPR count "${plain_count} + ${last_count}")
  if(count LESS 2)
    return()  # nothing to share
  endif()
  # As many batches as the size asks, and at least one for each file that
  # must close its batch; the other files are spread evenly in their order.
  math(EXPR batches "(${count} + ${BRENVOX_LIBRARY_BATCH_SIZE} - 1) / ${BRENVOX_LIBRARY_BATCH_SIZE}")
  if(last_count GREATER batches)
    set(batches ${last_count})
  endif()
  # Programs and libraries keep their own names for the batch folder, so
  # that a batch whose files stay the same keeps its compile line and its
  # cached object.
  get_target_property(type ${target} TYPE)
  set(kind library_batches)
  if(type STREQUAL "EXECUTABLE")
    set(kind batches)
  endif()
  set(files)
  set(taken 0)
  math(EXPR final "${batches} - 1")
  foreach(batch RANGE ${final})
    math(EXPR upto "(${batch} + 1) * ${plain_count} / ${batches}")
    set(text)
    while(taken LESS upto)
      list(GET plain ${taken} relative)
      string(APPEND text "#include \"${relative}\"\n")
      math(EXPR taken "${taken} + 1")
    endwhile()
    if(batch LESS last_count)
      list(GET last ${batch} relative)
      string(APPEND text "#include \"${relative}\"\n")
    endif()
    if(text STREQUAL "")
      continue()
    endif()
    get_target_property(binary_dir ${target} BINARY_DIR)
    set(file ${binary_dir}/${target}_${kind}/batch_${batch}.cpp)
    # Written only when it changes, so that a new configure rebuilds nothing.
    file(CONFIGURE OUTPUT ${file} CONTENT "${text}" @ONLY)
    list(APPEND files ${file})
  endforeach()
  # GCC warns of a class that holds a type of an anonymous namespace when
  # the class is defined outside the main file, as a header's would be in
  # every file that includes it; a batch's files are no main file, yet each
  # is compiled once, as it was alone, where the warning does not apply.
  if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
    set_source_files_properties(${files} DIRECTORY ${dir} PROPERTIES COMPILE_OPTIONS -Wno-subobject-linkage)
  endif()
  set_property(TARGET ${target} PROPERTY SOURCES ${files} ${alone})
  set_property(GLOBAL APPEND PROPERTY BRENVOX_LIBRARY_BATCH_FILES ${files})
endfunction()

function(_brenvox_add_batch_check)
  get_property(files GLOBAL PROPERTY BRENVOX_LIBRARY_BATCH_FILES)
  list(JOIN files "\n" text)
  file(CONFIGURE OUTPUT ${PROJECT_BINARY_DIR}/library_batches.txt CONTENT "${text}\n" @ONLY)
  add_executable(batch_names ${PROJECT_SOURCE_DIR}/cmake/batch_names.cpp)
  add_test(NAME build.batch_names
           COMMAND batch_names ${PROJECT_SOURCE_DIR} ${PROJECT_BINARY_DIR}/library_batches.txt)
  set_tests_properties(build.batch_names PROPERTIES LABELS unit TIMEOUT 60)
  # The checker itself, on small batches with and without each clash.
  add_test(NAME build.batch_names_fixtures
           COMMAND ${CMAKE_COMMAND} -DCHECKER=$<TARGET_FILE:batch_names> -DROOT=${PROJECT_SOURCE_DIR}
                   -DWORK=${PROJECT_BINARY_DIR} -P ${PROJECT_SOURCE_DIR}/cmake/tests/batch_names/run.cmake)
  set_tests_properties(build.batch_names_fixtures PROPERTIES LABELS unit TIMEOUT 60)
endfunction()
