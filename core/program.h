// The program's entry point, called by the C runtime of its machine.
#pragma once

int corvane_main(int argc, char** argv);
