// The PC keyboard through the BIOS (interrupt 16h), and the names of the key
// codes it produces.
#include "machine/machine.h"
#include "platform/cpu/cpu_api.h"

namespace {

constexpr uint8_t kKeyboard = 0x16;
constexpr uint8_t kReadKey = 0x00, kKeyAvailable = 0x01;

// The scan code of an extended key, kept for the call after the one that
// returned its first half.
uint8_t pending_scan_code = 0;

}  // namespace

void pc_keyboard_reset() { pending_scan_code = 0; }

int kbd_read() {
  if (pending_scan_code != 0) {
    int code = pending_scan_code;
    pending_scan_code = 0;
    return code;
  }
  cpu::Regs regs;
  regs.set_ah(kKeyAvailable);
  cpu::int86(kKeyboard, regs);
  if (regs.flags & cpu::kZeroFlag) return -1;
  regs = cpu::Regs{};
  regs.set_ah(kReadKey);
  cpu::int86(kKeyboard, regs);
  if (regs.al() == 0) {
    pending_scan_code = regs.ah();
    return 0;
  }
  return regs.al();
}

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
