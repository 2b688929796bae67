// corvane_esc: Corvane on the escape-console machine stand-in.
#include "core/program.h"
#include "host/run_machine.h"
#include "platform/machines/esc_machine.h"

int main(int argc, char** argv) {
  return host::run_machine({"corvane_esc", corvane_main, host::make_machine<platform::EscMachine>},
                           argc, argv);
}
