// Direct access to the interrupt vector table at segment 0, four bytes a
// vector (offset first), with interrupts held off during the access.
#pragma once

#include <cstdint>

#include "platform/cpu/cpu_api.h"

cpu::FarPtr read_vector(uint8_t vector);
void write_vector(uint8_t vector, cpu::FarPtr target);

// The build's own state back to its values at load.
void pc_keyboard_reset();
void pc_serial_reset();
void pc_timer_reset();
