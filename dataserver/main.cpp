// The dataserver program.
#include "dataserver/commands.h"

int main(int argc, char** argv) { return dataserver::run_command(argc, argv); }
