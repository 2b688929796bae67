// corvane_pc: Corvane on the IBM PC stand-in.
#include "core/program.h"
#include "host/run_machine.h"
#include "platform/machines/pc_machine.h"

int main(int argc, char** argv) {
  return host::run_machine({"corvane_pc", corvane_main, host::make_machine<platform::PcMachine>},
                           argc, argv);
}
