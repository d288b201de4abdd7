/*
 * Passes the command line to dalrun_main and exits with its status.
 */
#include "tools/dalrun/dalrun.h"

int main(int argc, char** argv) { return dalrun_main(argc, argv); }
