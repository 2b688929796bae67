// The names of the key codes that the keyboard (DOS direct console input,
// machine/dos_console/) produces: control characters and the ten function
// keys, which DOS delivers as 0 followed by 71h..7Ah. Every name is shown
// in reverse video (ESC p ... ESC q).
#include "machine/machine.h"

#define REVERSED(name) "\x1bp" name "\x1bq"

const KeyName key_names[] = {
    {0x01, REVERSED("soh")}, {0x02, REVERSED("stx")}, {0x03, REVERSED("etx")},
    {0x04, REVERSED("eot")}, {0x05, REVERSED("enq")}, {0x06, REVERSED("ack")},
    {0x07, REVERSED("bel")}, {0x08, REVERSED("BS")},  {0x09, REVERSED("TAB")},
    {0x0A, REVERSED("LF")},  {0x0B, REVERSED("vt")},  {0x0C, REVERSED("FF")},
    {0x0D, REVERSED("CR")},  {0x0E, REVERSED("so")},  {0x0F, REVERSED("si")},
    {0x10, REVERSED("dle")}, {0x11, REVERSED("dc1")}, {0x12, REVERSED("dc2")},
    {0x13, REVERSED("dc3")}, {0x14, REVERSED("dc4")}, {0x15, REVERSED("nak")},
    {0x16, REVERSED("syn")}, {0x17, REVERSED("etb")}, {0x18, REVERSED("can")},
    {0x19, REVERSED("em")},  {0x1A, REVERSED("sub")}, {0x1B, REVERSED("ESC")},
    {0x1C, REVERSED("fs")},  {0x1D, REVERSED("cs")},  {0x1E, REVERSED("rs")},
    {0x1F, REVERSED("us")},  {0xF1, REVERSED(" 1 ")}, {0xF2, REVERSED(" 2 ")},
    {0xF3, REVERSED(" 3 ")}, {0xF4, REVERSED(" 4 ")}, {0xF5, REVERSED(" 5 ")},
    {0xF6, REVERSED(" 6 ")}, {0xF7, REVERSED(" 7 ")}, {0xF8, REVERSED(" 8 ")},
    {0xF9, REVERSED(" 9 ")}, {0xFA, REVERSED(" 10 ")}, {0x00, ""},
};

#undef REVERSED
