# The engine's layer order, bottom to top, read by the engine's build (to add
# the folders and to refuse a link line that points upward) and by the
# include-order test. Folders in one row may use each other; a folder may use
# every row below its own. include/ holds the public C headers, below all.
set(BRENVOX_LAYER_ROWS
  include
  base
  memory
  messages,envstore
  wire
  values,datetime
  compiler
  localfiles,apilog
  session
  net
  dictionary
  cursors
  sql
  builtins,interp
  api)

# Sets out_var to the row number of an engine folder, or -1.
function(brenvox_layer_rank folder out_var)
  set(rank 0)
  foreach(row ${BRENVOX_LAYER_ROWS})
    string(REPLACE "," ";" names "${row}")
    if(folder IN_LIST names)
      set(${out_var} ${rank} PARENT_SCOPE)
      return()
    endif()
    math(EXPR rank "${rank} + 1")
  endforeach()
  set(${out_var} -1 PARENT_SCOPE)
endfunction()
