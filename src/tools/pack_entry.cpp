/*
 * Passes the command line to PackMain and returns its status.
 */
#include "tools/pack_commands.h"

int main(int argc, char** argv) { return qv::pack::PackMain(argc, argv); }
