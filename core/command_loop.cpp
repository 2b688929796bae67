/*
 * Shows the one-line command box, reads a key, runs the command it names and then puts the
 * terminal's screen back. The loop and the commands share two variables: restore_row, the last row
 * to repaint, and message_shown, which keeps the top three rows when they hold a message. A key
 * that names no command sounds the bell and hurries the menu along, and the loop asks again; a
 * recognised one ends it.
 */
#include "core/command_loop.h"

#include "core/capture.h"
#include "core/prompt.h"
#include "core/setting_commands.h"
#include "core/settings.h"
#include "core/terminal.h"
#include "core/version.h"
#include "disk/disk_commands.h"
#include "kermit/kermit_receive.h"
#include "kermit/kermit_send.h"
#include "machine/machine.h"
#include "screen/screen.h"
#include "text/text_transfers.h"
#include "xmodem/transfer_commands.h"

uint16_t restore_row = 0;

namespace {

constexpr int32_t kMenuDelayMs = 2000;
constexpr uint8_t kBell = 7, kReturn = 13, kLineFeed = 10;

uint16_t last_column() { return uint16_t(screen_geometry.columns - 1); }

void write_at(int row, int col, const char* text) {
  scr_goto(row, col);
  con_puts(text);
}

// Starts at column 0, so each line feed leads to the start of the next row. A count of 21 blanks
// rows 1 to 21; row 0 is left to the box drawn afterwards.
void blank_rows_from_1(int count) {
  scr_goto(1, 0);
  for (int i = 0; i < count; ++i) {
    scr_clear_eol();
    con_putc(kLineFeed);
  }
}

struct MenuText {
  int row;
  int col;
  const char* text;
};

constexpr MenuText kMenu[] = {
    {3, 12, "FILE TRANSFER"},           {3, 45, "CHARACTER AND LINE PROTOCOL"},
    {4, 4, "R ... Receive file(s)"},     {4, 47, "F ... Full/Half Duplex"},
    {5, 4, "T ... Transmit file(s)"},    {5, 47, "M ... Linefeeds On/Off"},
    {6, 4, "N ... Select file transfer mode"}, {6, 47, "I ... Terminal Type"},
    {7, 47, "V ... Set Parity"},
    {8, 12, "SYSTEM"},
    {9, 4, "Q ... Quit to DOS"},         {9, 52, "MODEM"},
    {10, 4, "? ... List Corvane Status"}, {10, 47, "X ... Disconnect"},
    {11, 4, "C ... Save Conversation"},  {11, 47, "B ... Set Baud Rate"},
    {12, 4, "S ... Stop Save Convers."}, {12, 47, "- ... Line BREAK"},
    {14, 12, "FILES"},                   {14, 54, "SPECIAL"},
    {15, 4, "Y ... List disk files"},    {15, 47, "! ... Clear the screen"},
    {16, 4, "W ... Type (view) a file"},
    {17, 4, "K ... Delete disk file(s)"},
};

void draw_menu() {
  blank_rows_from_1(21);
  for (const MenuText& t : kMenu) write_at(t.row, t.col, t.text);
  scr_goto(19, 1);
  con_printf("          %s  Version %s", kProductName, kVersion);
  draw_box(0, 0, 20, last_column());
  // Blanking went one row past the box, whose bottom edge is row 20, so everything from row 21
  // down is repainted.
  screen_repaint(21, screen_geometry.last_row);
  restore_row = 22;
}

void status_list() {
  blank_rows_from_1(14);
  scr_goto(3, 2);
  show_duplex();
  scr_goto(4, 2);
  show_linefeeds();
  scr_goto(5, 2);
  con_printf("Cursor is at line %d, column %d", cursor_row() + 1, cursor_col() + 1);
  scr_goto(6, 2);
  if (capture_on) con_printf("Collecting text in file %s", capture_name);
  else con_puts("Not collecting text");
  scr_goto(7, 2);
  show_baud();
  scr_goto(8, 2);
  show_terminal_type();
  scr_goto(9, 2);
  show_parity();
  scr_goto(10, 2);
  show_command_key(settings.command_key);
  scr_goto(11, 2);
  con_puts("File Transfer Method: ");
  show_transfer_mode();
  draw_box(0, 0, 12, last_column());
  screen_repaint(13, screen_geometry.last_row);
  // Rows 13 and below have just been repainted, so this lower value is enough even when the menu
  // had covered more.
  restore_row = 13;
  wait_escape();
}

void clear_screen() {
  message_shown = 1;
  screen_reset();
  restore_row = uint16_t(screen_geometry.rows - 1);
  show_message("Screen Cleared");
}

bool in_mode(TransferMode mode) { return settings.transfer_mode == uint16_t(mode); }

// The text and Kermit transfers have commands of their own; every other
// mode uses the XMODEM family's.
void transmit_command() {
  if (in_mode(TransferMode::ASCII)) text_upload();
  else if (in_mode(TransferMode::Kermit)) kermit_send_command();
  else xmodem_transmit_command("");
}

void receive_command() {
  if (in_mode(TransferMode::ASCII)) text_download();
  else if (in_mode(TransferMode::Kermit)) kermit_receive_command();
  else xmodem_receive_command("");
}

void send_command_key() {
  con_puts("VESK command key sent");
  message_shown = 1;
  modem_putc(apply_parity(settings.command_key, settings.parity));
}

}  // namespace

int dispatch_command(int key) {
  // Tested before capitals are folded, so a command key that is itself a letter wins over the
  // command of that letter.
  if (key == settings.command_key) {
    send_command_key();
    return 1;
  }
  if (key >= 'A' && key <= 'Z') key += 'a' - 'A';
  switch (key) {
    case kReturn: return 1;
    case 'c': capture_start(); return 1;
    case 's': capture_stop(); return 1;
    case '?': status_list(); return 1;
    case 'b': baud_command(); return 1;
    // message_shown is set here so that the text on row 1 outlasts the final repaint;
    // capture_start and capture_stop set it themselves.
    case 'f': message_shown = 1; duplex_command(); return 1;
    case 'm': message_shown = 1; linefeeds_command(); return 1;
    case 'i': terminal_type_command(); return 1;
    case 'v': parity_command(); return 1;
    case 'n': transfer_mode_command(); return 1;
    case 't': transmit_command(); return 1;
    case 'r': receive_command(); return 1;
    case 'y': list_files_command(); return 1;
    case 'w': type_file_command(); return 1;
    case 'k': delete_files_command(); return 1;
    case 'u': rename_file_command(); return 1;
    case 'x': message_shown = 1; con_puts("Disconnect"); hang_up(); return 1;
    case '-': message_shown = 1; con_puts("*LINE BREAK*"); send_break(); return 1;
    case '!': clear_screen(); return 1;
    case 'q': shutdown();
    default: return 0;
  }
}

void run_command_loop() {
  Ticker menu_ticker;
  const int slot = ticker_add(&menu_ticker);
  if (slot == -1) {
    con_puts("Ticker failed in process()");
    con_putc(kReturn);
    con_putc(kLineFeed);
  }
  ticker_set(menu_ticker, 0);
  restore_row = 3;
  message_shown = 0;
  bool menu_drawn = false;

  scr_goto(1, 0);
  scr_clear_eol();
  draw_box(0, 0, 2, last_column());
  for (;;) {
    write_at(1, 3, "Command: ");
    int key = 0;
    while (key == 0) {
      awaiting(WayOut::menu);
      // con_poll gives 0 while no key is typed, so this test runs on every turn; menu_drawn limits
      // the menu to one drawing per visit.
      if (ticker_get(menu_ticker) > kMenuDelayMs && !menu_drawn) {
        menu_drawn = true;
        restore_row = screen_geometry.rows;
        draw_menu();
        write_at(1, 3, "Command: ");
      }
      key = con_poll();
    }
    write_at(1, 3, "         ");
    scr_goto(1, 3);
    if (dispatch_command(key)) break;
    con_putc(kBell);
    // Puts the ticker at the limit, so the menu appears as soon as it moves past 2000 instead of
    // after another two seconds.
    ticker_set(menu_ticker, kMenuDelayMs);
  }

  if (restore_row != 0) {
    // With a message up, repainting starts at row 3 so that rows 0 to 2 survive. The menu's box
    // ran down to row 20 and had only sides at row 2, so the small box is drawn again to close it.
    if (message_shown) {
      screen_repaint(3, restore_row);
      if (menu_drawn) draw_box(0, 0, 2, last_column());
    } else {
      screen_repaint(0, restore_row);
      message_shown = 0;
    }
  }
  scr_goto(cursor_row(), cursor_col());
  // menu_ticker is a local registered by its address, so it must be dropped before this function
  // returns. When ticker_add failed there is no slot to give back.
  if (slot != -1) ticker_drop(slot);
}
