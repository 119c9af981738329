#pragma once
// How the cipher library's two entry points are called, shared by the library
// and the terminal that loads it: the standard Windows calling convention, as
// the card programme's own 32-bit library uses (on 64-bit Windows there is
// only one convention and the keyword changes nothing), exported under the
// plain names KrypelEncrypt and KrypelDecrypt.
#if defined(_WIN32)
#define MORVALEN_KRYPEL_CALL __stdcall
#else
#define MORVALEN_KRYPEL_CALL
#endif

namespace morvalen::approval {

// int KrypelEncrypt(const char* input, int length, char* output), and the same for KrypelDecrypt.
using KrypelEntry = int(MORVALEN_KRYPEL_CALL*)(const char* input, int length, char* output);

}  // namespace morvalen::approval
