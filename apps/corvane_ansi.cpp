// corvane_ansi: Corvane on the ANSI-console machine.
#include "core/program.h"
#include "host/run/run_machine.h"
#include "machine/machine.h"
#include "platform/consoles/ansi_console.h"
#include "platform/boards/ansi_machine.h"

int main(int argc, char** argv) {
  // Both size pairs give columns before rows: first the screen the program uses, then the
  // console's own grid. The machine is passed as a factory, the program as its entry point.
  const host::Build build{"corvane_ansi", "an ANSI-console machine stand-in", corvane_main,
                          host::make_machine<platform::AnsiMachine>, quit_keys,
                          {usable_screen.columns, usable_screen.rows},
                          {platform::AnsiConsole::kColumns, platform::AnsiConsole::kRows}};
  return host::run_machine(build, argc, argv);
}
