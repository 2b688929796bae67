// corvane_sanyo: Corvane on the Sanyo MBC-555 stand-in.
#include "core/program.h"
#include "host/run_machine.h"
#include "platform/machines/sanyo_machine.h"

// Ties corvane_main and quit_keys to a Sanyo machine factory, and passes run_machine's result back
// as the exit status.
int main(int argc, char** argv) {
  const host::Build build{"corvane_sanyo", "a Sanyo MBC-555 stand-in", corvane_main,
                          host::make_machine<platform::SanyoMachine>, quit_keys};
  return host::run_machine(build, argc, argv);
}
