// The constant-time check of every instruction-set path, the AVX-512 ones
// included, which valgrind cannot run: MemorySanitizer with the secrets
// poisoned. It reports every branch on a poisoned value and every memory
// access whose address depends on one, as the library's check under
// valgrind does. Built with MemorySanitizer, the library lets secrets flow
// through the in-register steps that MemorySanitizer does not model
// (register_ops.h) and unpoisons what it declassifies (ct.h).
//
// usage: msan_harness <check> <path>
//   cbc-encrypt, cbc-decrypt, ecb-encrypt, ecb-decrypt
//                  TDEA_BytesMode in that mode and direction (key schedule
//                  and cipher) with the key, the IV and the input secret
//   control-index  a table look-up indexed by a secret (must be reported)
// msan_harness_planted, the same over the library with the planted leaks
// (ct.h), must report the one that TQV_PLANTED_LEAK turns on.
// Exits 0 when every call gave the right answer; MemorySanitizer ends the
// run with an error of its own when it finds a use of a secret.
#include <sanitizer/msan_interface.h>

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <initializer_list>

#include "CpuPathChoice.h"
#include "NegativeControls.h"
#include "tqVelmora.h"

// MemorySanitizer's own exit status on a finding is 77, which ctest takes for
// a skipped run (a path this CPU cannot run): another one.
extern "C" const char* __msan_default_options() { return "exitcode=66"; }

namespace {

void MakeSecret(const void* p, std::size_t n) { __msan_poison(p, n); }
void MakePublic(const void* p, std::size_t n) { __msan_unpoison(p, n); }

// One mode and direction with the secrets poisoned (the key, the IV and the
// input, held to the rule in either direction, the ciphertext too), then
// the other direction in the open to check the answer.
int CheckMode(const char* mode, bool encrypt) {
    static std::uint8_t key[24], iv[8], in[1032], out[1032], back[1032];
    int failures = 0;
    for (std::size_t length : {8, 16, 24, 64, 96, 136, 520, 1032}) {
        for (std::size_t i = 0; i < 24; ++i) key[i] = static_cast<std::uint8_t>(i * 37 + length);
        for (std::size_t i = 0; i < 8; ++i) iv[i] = static_cast<std::uint8_t>(i * 11 + 5);
        for (std::size_t i = 0; i < length; ++i) in[i] = static_cast<std::uint8_t>(i * 7 + 3);
        MakeSecret(key, sizeof key);
        MakeSecret(iv, sizeof iv);
        MakeSecret(in, length);
        const int32_t result =
            TDEA_BytesMode(out, in, static_cast<int32_t>(length), key, encrypt ? TQV_ENCRYPT : TQV_DECRYPT, mode, iv);
        MakePublic(out, length);
        MakePublic(key, sizeof key);
        MakePublic(iv, sizeof iv);
        MakePublic(in, length);
        const int32_t again =
            TDEA_BytesMode(back, out, static_cast<int32_t>(length), key, encrypt ? TQV_DECRYPT : TQV_ENCRYPT, mode, iv);
        if (result != TQV_OK || again != TQV_OK || std::memcmp(back, in, length) != 0) {
            std::fprintf(stderr, "wrong answer: %s %s of %zu bytes\n", mode, encrypt ? "encryption" : "decryption",
                         length);
            ++failures;
        }
    }
    return failures;
}

int CheckControl() {
    static std::uint8_t secret[16] = {1, 2, 3};
    MakeSecret(secret, sizeof secret);
    volatile std::uint8_t sink = kestrune::testing::TableLookups(secret, sizeof secret);
    (void)sink;
    return 0;
}

} // namespace

int main(int argc, char** argv) {
    const char* check = argc >= 2 ? argv[1] : "";
    using namespace kestrune::testing;
    if (const int status = StatusUnlessTaken(TakeCpuPath(argc >= 3 ? argv[2] : nullptr))) return status;
    if (std::strcmp(check, "cbc-encrypt") == 0) return CheckMode("CBC", true) == 0 ? 0 : 1;
    if (std::strcmp(check, "cbc-decrypt") == 0) return CheckMode("CBC", false) == 0 ? 0 : 1;
    if (std::strcmp(check, "ecb-encrypt") == 0) return CheckMode("ECB", true) == 0 ? 0 : 1;
    if (std::strcmp(check, "ecb-decrypt") == 0) return CheckMode("ECB", false) == 0 ? 0 : 1;
    if (std::strcmp(check, "control-index") == 0) return CheckControl();
    std::fprintf(stderr, "usage: %s cbc-encrypt|cbc-decrypt|ecb-encrypt|ecb-decrypt|control-index [path]\n", argv[0]);
    return 2;
}
