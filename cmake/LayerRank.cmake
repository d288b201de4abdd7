# Sets out_var to the row number of folder in rows (bottom to top; names in
# one row separated by commas), or -1 when no row names it.
function(layer_rank rows folder out_var)
  set(rank 0)
  foreach(row ${rows})
    string(REPLACE "," ";" names "${row}")
    if(folder IN_LIST names)
      set(${out_var} ${rank} PARENT_SCOPE)
      return()
    endif()
    math(EXPR rank "${rank} + 1")
  endforeach()
  set(${out_var} -1 PARENT_SCOPE)
endfunction()
