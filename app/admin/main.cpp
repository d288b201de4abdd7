// tavrel-admin: makes and administers a site of the main program.
#include "app/admin/admin_commands.h"

int main(int argc, char** argv) { return tavrel::admin::run_command(argc, argv); }
