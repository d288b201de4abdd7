# The main program's layer order, bottom to top, read by the include-order
# test. Folders in one row may use each other; a folder may use every row
# below its own. Outside app/ a source may include only the controls, our
# platform layer, the engine's public headers and the published headers of
# the dataserver's account library.
set(LAYER_ROWS
  database,records
  forms,printing
  customers,admin
  requests
  shell)
set(LAYER_OUTSIDE_ALLOWED controls/ platform/ brenvox/ dataserver/accounts/)
