// corvane_esc: Corvane on the escape-console machine stand-in.
#include "core/program.h"
#include "host/run/run_machine.h"
#include "machine/machine.h"
#include "platform/consoles/escape_console.h"
#include "platform/boards/esc_machine.h"

int main(int argc, char** argv) {
  // The console's height is given as kShownRows, where the other builds pass their console's
  // kRows, so the host gets the number of rows shown. colour_display follows both size pairs by
  // position.
  const host::Build build{"corvane_esc", "an escape-console machine stand-in", corvane_main,
                          host::make_machine<platform::EscMachine>, quit_keys,
                          {usable_screen.columns, usable_screen.rows},
                          {platform::EscapeConsole::kColumns, platform::EscapeConsole::kShownRows},
                          /*colour_display=*/false};
  return host::run_machine(build, argc, argv);
}
