// The dalrun program as a function, for the test runner that fixes the
// clock before it runs.
#pragma once

int dalrun_main(int argc, char** argv);
