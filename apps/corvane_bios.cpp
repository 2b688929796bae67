// corvane_bios: Corvane on the BIOS serial machine.
#include "core/program.h"
#include "host/run/run_machine.h"
#include "machine/machine.h"
#include "platform/consoles/text_screen.h"
#include "platform/boards/bios_machine.h"

int main(int argc, char** argv) {
  // TextScreen supplies the second size pair, which is why its header is included beside the
  // board's. The trailing colour_display value is left out, so that field keeps its default.
  const host::Build build{"corvane_bios", "a BIOS serial machine stand-in", corvane_main,
                          host::make_machine<platform::BiosMachine>, quit_keys,
                          {usable_screen.columns, usable_screen.rows},
                          {platform::TextScreen::kColumns, platform::TextScreen::kRows}};
  return host::run_machine(build, argc, argv);
}
