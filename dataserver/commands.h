// The dataserver program's commands:
//   dataserver init DIR --user NAME
//   dataserver user add DIR NAME [--dba]
//   dataserver serve DIR --tcp HOST:PORT [--port-file FILE]
// Passwords come only from standard input, one line each.
#pragma once

namespace dataserver {

// The exit status: 0 done, 1 failed, 2 a bad command line.
int run_command(int argc, char** argv);

}  // namespace dataserver
