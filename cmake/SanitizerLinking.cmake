# Executables of the sanitizer tree link at a fixed address. The
# instrumentation describes every global to the runtime through a table of
# pointers, which in a position-independent program the loader fixes up
# again at each start: some 800,000 relocations for a test program, about
# half the cost of starting it, paid by every test case. The sanitizer tree
# ships nothing, and its checks do not depend on where the program sits;
# the normal tree keeps position-independent programs.
if(BRENVOX_SANITIZE)
  add_link_options($<$<STREQUAL:$<TARGET_PROPERTY:TYPE>,EXECUTABLE>:-no-pie>)
endif()
