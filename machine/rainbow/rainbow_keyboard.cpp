// The names of the key codes that the keyboard (DOS direct console input,
// machine/dos_console/) produces: the control characters only. And the
// layer's own state back to its values at load.
#include "machine/machine.h"
#include "machine/rainbow/rainbow_console.h"

void machine_build_reset() {
  rainbow_serial_reset();
  rainbow_timer_reset();
}

const KeyName key_names[] = {
    {0x01, "soh"}, {0x02, "stx"}, {0x03, "etx"}, {0x04, "eot"}, {0x05, "enq"}, {0x06, "ack"},
    {0x07, "bel"}, {0x08, "BS"},  {0x09, "TAB"}, {0x0A, "LF"},  {0x0B, "vt"},  {0x0C, "FF"},
    {0x0D, "CR"},  {0x0E, "so"},  {0x0F, "si"},  {0x10, "dle"}, {0x11, "dc1"}, {0x12, "dc2"},
    {0x13, "dc3"}, {0x14, "dc4"}, {0x15, "nak"}, {0x16, "syn"}, {0x17, "etb"}, {0x18, "can"},
    {0x19, "em"},  {0x1A, "sub"}, {0x1B, "ESC"}, {0x1C, "fs"},  {0x1D, "cs"},  {0x1E, "rs"},
    {0x1F, "us"},  {0x00, ""},
};
