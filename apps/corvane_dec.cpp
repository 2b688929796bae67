// corvane_dec: Corvane on the DEC Rainbow stand-in.
#include "core/program.h"
#include "host/run_machine.h"
#include "platform/machines/rainbow_machine.h"

int main(int argc, char** argv) {
  return host::run_machine({"corvane_dec", corvane_main, host::make_machine<platform::RainbowMachine>},
                           argc, argv);
}
