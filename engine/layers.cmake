# The engine's layer order, bottom to top, read by the engine's build (to
# refuse a link line that points upward) and by the include-order test.
# Folders in one row may use each other; a folder may use every row below
# its own. include/ holds the public C headers, below all.
set(LAYER_ROWS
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
