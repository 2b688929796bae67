// The ANSI-console build's own state back to its values at load: only the
// PC timer hook keeps any (the keyboard's pending half is DOS's).
#include "machine/machine.h"
#include "machine/pc/pc_vectors.h"

void machine_build_reset() { pc_timer_reset(); }
