// The command line of tavrel-admin:
//   tavrel-admin init DIR --operator NAME [--area NAME]... [--postgresql CONNINFO]
//                     [--demo | --demo-customers N]
//   tavrel-admin operator add DIR NAME --areas A,B [--code N]
//   tavrel-admin keyword DIR [--customer-deletion]
// The operator's password and the keyword come from standard input, one
// line.
#pragma once

namespace tavrel::admin {

// The exit status: 0 done, 1 failed, 2 a bad command line.
int run_command(int argc, char** argv);

}  // namespace tavrel::admin
