// The names of the key codes the PC keyboard produces: control characters,
// and the function and editing keys as scan codes with bit 7 set.
#include "machine/machine.h"

const KeyName key_names[] = {
    {0x01, "soh"},  {0x02, "stx"},  {0x03, "etx"},  {0x04, "eot"},  {0x05, "enq"},
    {0x06, "ack"},  {0x07, "bel"},  {0x08, "BS"},   {0x09, "TAB"},  {0x0A, "LF"},
    {0x0B, "vt"},   {0x0C, "FF"},   {0x0D, "CR"},   {0x0E, "so"},   {0x0F, "si"},
    {0x10, "dle"},  {0x11, "dc1"},  {0x12, "dc2"},  {0x13, "dc3"},  {0x14, "dc4"},
    {0x15, "nak"},  {0x16, "syn"},  {0x17, "etb"},  {0x18, "can"},  {0x19, "em"},
    {0x1A, "sub"},  {0x1B, "ESC"},  {0x1C, "fs"},   {0x1D, "cs"},   {0x1E, "rs"},
    {0x1F, "us"},   {0xBB, "F1"},   {0xBC, "F2"},   {0xBD, "F3"},   {0xBE, "F4"},
    {0xBF, "F5"},   {0xC0, "F6"},   {0xC1, "F7"},   {0xC2, "F8"},   {0xC3, "F9"},
    {0xC4, "F10"},  {0xC7, "Home"}, {0xC9, "PgUp"}, {0xCF, "End"},  {0xD1, "PgDn"},
    {0xD2, "Ins"},  {0xD3, "DEL"},  {0x00, ""},
};
