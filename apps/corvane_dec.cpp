// corvane_dec: Corvane on the DEC Rainbow stand-in.
#include "core/program.h"
#include "host/run/run_machine.h"
#include "machine/machine.h"
#include "platform/consoles/vt100_console.h"
#include "platform/boards/rainbow_machine.h"

int main(int argc, char** argv) {
  // Values are matched by position, so colour_display has to come after both size pairs; false
  // tells the host that this machine's display is not a colour one. Sizes are columns, then rows.
  const host::Build build{"corvane_dec", "a DEC Rainbow stand-in", corvane_main,
                          host::make_machine<platform::RainbowMachine>, quit_keys,
                          {usable_screen.columns, usable_screen.rows},
                          {platform::Vt100Console::kColumns, platform::Vt100Console::kRows},
                          /*colour_display=*/false};
  return host::run_machine(build, argc, argv);
}
