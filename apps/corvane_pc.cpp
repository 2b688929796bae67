// corvane_pc: Corvane on the IBM PC stand-in.
#include "core/program.h"
#include "host/run/run_machine.h"
#include "machine/machine.h"
#include "platform/consoles/text_screen.h"
#include "platform/boards/pc_machine.h"

int main(int argc, char** argv) {
  // quit_keys goes in as a function, not as a ready list of keys, because the keys that lead out
  // depend on where the program is waiting when they are asked for.
  const host::Build build{"corvane_pc", "an IBM PC stand-in", corvane_main,
                          host::make_machine<platform::PcMachine>, quit_keys,
                          {usable_screen.columns, usable_screen.rows},
                          {platform::TextScreen::kColumns, platform::TextScreen::kRows}};
  return host::run_machine(build, argc, argv);
}
