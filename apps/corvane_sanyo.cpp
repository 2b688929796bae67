// corvane_sanyo: Corvane on the Sanyo MBC-555 stand-in.
#include "core/program.h"
#include "host/run/run_machine.h"
#include "machine/machine.h"
#include "platform/consoles/text_screen.h"
#include "platform/boards/sanyo_machine.h"

int main(int argc, char** argv) {
  const host::Build build{"corvane_sanyo", "a Sanyo MBC-555 stand-in", corvane_main,
                          host::make_machine<platform::SanyoMachine>, quit_keys,
                          {usable_screen.columns, usable_screen.rows},
                          {platform::TextScreen::kColumns, platform::TextScreen::kRows}};
  // Hands the command line over as received and returns run_machine's result as the exit status.
  // The build is a local of main, so it lives until this call has returned.
  return host::run_machine(build, argc, argv);
}
