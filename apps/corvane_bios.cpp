// corvane_bios: Corvane on the BIOS serial machine.
#include "core/program.h"
#include "host/run_machine.h"
#include "platform/machines/bios_machine.h"

int main(int argc, char** argv) {
  return host::run_machine({"corvane_bios", corvane_main, host::make_machine<platform::BiosMachine>},
                           argc, argv);
}
