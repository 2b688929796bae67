// corvane_ansi: Corvane on the ANSI-console machine.
#include "core/program.h"
#include "host/run_machine.h"
#include "platform/machines/ansi_machine.h"

int main(int argc, char** argv) {
  return host::run_machine({"corvane_ansi", corvane_main, host::make_machine<platform::AnsiMachine>},
                           argc, argv);
}
