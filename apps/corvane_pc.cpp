// corvane_pc: Corvane on the IBM PC stand-in.
#include "core/program.h"
#include "host/run_machine.h"
#include "platform/machines/pc_machine.h"

int main(int argc, char** argv) {
  const host::Build build{"corvane_pc", "an IBM PC stand-in", corvane_main,
                          host::make_machine<platform::PcMachine>, quit_keys};
  return host::run_machine(build, argc, argv);
}
