// corvane_pc: Corvane on the IBM PC stand-in.
#include "core/program.h"
#include "host/run_machine.h"

int main(int argc, char** argv) { return host::run_machine("corvane_pc", corvane_main, argc, argv); }
