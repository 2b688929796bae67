// corvane_sanyo: Corvane on the Sanyo MBC-555 stand-in.
#include "core/program.h"
#include "host/run_machine.h"
#include "platform/machines/sanyo_machine.h"

int main(int argc, char** argv) {
  return host::run_machine(
      {"corvane_sanyo", corvane_main, host::make_machine<platform::SanyoMachine>}, argc, argv);
}
