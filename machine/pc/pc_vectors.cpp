/*
 * Reads and replaces interrupt vectors as whole pairs: vector 8, for example, has its offset at
 * address 32 and its segment at 34.
 */
#include "machine/pc/pc_vectors.h"

#include "machine/machine.h"

cpu::FarPtr read_vector(uint8_t vector) {
  uint16_t flags = cpu::save_flags();
  cpu::cli();
  cpu::FarPtr target{cpu::peekw(0, uint16_t(vector * 4 + 2)), cpu::peekw(0, uint16_t(vector * 4))};
  cpu::restore_flags(flags);
  return target;
}

void write_vector(uint8_t vector, cpu::FarPtr target) {
  uint16_t flags = cpu::save_flags();
  cpu::cli();
  cpu::pokew(0, uint16_t(vector * 4), target.off);
  cpu::pokew(0, uint16_t(vector * 4 + 2), target.seg);
  cpu::restore_flags(flags);
}
