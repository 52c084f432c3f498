#pragma once

// Clears the upper halves of the wide vector registers where the processor has them. Code that
// leaves them set (the string hash of some Qt builds returns so) makes every later SSE
// instruction of the thread wait on them, several times slower; a hot SSE loop calls this first.
// The low 128 bits, all that SSE code uses, are kept.
void ClearUpperVectorHalves();
