/*
 * tqVelmora in one short program: pad a text, encrypt it with Triple-DES in
 * CBC mode, show the ciphertext as hex, then decrypt the hex and unpad it
 * again. Every call that writes a buffer of its own size is made twice: a
 * sizing call (capacity 0) and a filling call.
 *
 *   cc tqvelmora_example.c $(pkg-config --cflags --libs tqvelmora)
 *
 * or with CMake: see CMakeLists.txt beside this file. Copy what you need.
 */
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <tqVelmora.h>

/* The name of a result code, for messages. */
static const char* code_name(int32_t code) {
    switch (code) {
    case TQV_E_NULL_POINTER: return "TQV_E_NULL_POINTER";
    case TQV_E_BAD_LENGTH: return "TQV_E_BAD_LENGTH";
    case TQV_E_BUFFER_TOO_SHORT: return "TQV_E_BUFFER_TOO_SHORT";
    case TQV_E_BAD_HEX: return "TQV_E_BAD_HEX";
    case TQV_E_PARTIAL_BLOCK: return "TQV_E_PARTIAL_BLOCK";
    case TQV_E_BAD_BLOCK_LENGTH: return "TQV_E_BAD_BLOCK_LENGTH";
    case TQV_E_BAD_OPTION: return "TQV_E_BAD_OPTION";
    case TQV_E_BAD_PADDING: return "TQV_E_BAD_PADDING";
    case TQV_E_BAD_KEY: return "TQV_E_BAD_KEY";
    case TQV_E_BAD_IV: return "TQV_E_BAD_IV";
    case TQV_E_BAD_MODE: return "TQV_E_BAD_MODE";
    default: return "an unknown code";
    }
}

/* Every result below 0 is a failure; this program gives up on the first. */
static int32_t check(const char* call, int32_t result) {
    if (result < 0) {
        fprintf(stderr, "%s failed: %s (%d)\n", call, code_name(result), (int)result);
        exit(EXIT_FAILURE);
    }
    return result;
}

/* calloc that gives up on failure; one byte more for a text's terminator. */
static void* allocate(int32_t size) {
    void* p = calloc((size_t)size + 1, 1);
    if (p == NULL) {
        fprintf(stderr, "out of memory\n");
        exit(EXIT_FAILURE);
    }
    return p;
}

int main(void) {
    /* Keys and IVs belong in a key store, not in the source. */
    static const char key_hex[] = "0123456789ABCDEFFEDCBA987654321089ABCDEF01234567";
    static const char iv_hex[] = "1234567890ABCDEF";
    static const char wrong_key_hex[] = "FEDCBA98765432100123456789ABCDEF89ABCDEF01234567";
    const char* text = "Hello world!";
    const int32_t text_length = (int32_t)strlen(text);

    /* The key and the IV as bytes: sizing call, then filling call. */
    int32_t key_length = check("CNV_BytesFromHexStr", CNV_BytesFromHexStr(NULL, 0, key_hex));
    uint8_t* key = allocate(key_length);
    check("CNV_BytesFromHexStr", CNV_BytesFromHexStr(key, key_length, key_hex));
    uint8_t iv[8];
    check("CNV_BytesFromHexStr", CNV_BytesFromHexStr(iv, sizeof iv, iv_hex));

    /* Pad to whole 8-byte blocks (PKCS #7), then encrypt in place. */
    const uint8_t* plain = (const uint8_t*)text;
    int32_t padded_length = check("PAD_BytesBlock", PAD_BytesBlock(NULL, 0, plain, text_length, 8, 0));
    uint8_t* data = allocate(padded_length);
    check("PAD_BytesBlock", PAD_BytesBlock(data, padded_length, plain, text_length, 8, 0));
    check("TDEA_BytesMode", TDEA_BytesMode(data, data, padded_length, key, TQV_ENCRYPT, "CBC", iv));

    /* The ciphertext as hex. The library writes no terminator: the buffer
     * from allocate() has one already. */
    int32_t hex_length = check("CNV_HexStrFromBytes", CNV_HexStrFromBytes(NULL, 0, data, padded_length));
    char* hex = allocate(hex_length);
    check("CNV_HexStrFromBytes", CNV_HexStrFromBytes(hex, hex_length, data, padded_length));
    printf("plaintext:  %s\n", text);
    printf("ciphertext: %s\n", hex);

    /* Decrypt the hex text. TDEA_HexMode has no capacity argument: it
     * measures the output by the text already in it, so a buffer of zeros
     * (an empty text) is refused. Decrypting in place, the output is the
     * ciphertext itself, which is long enough. */
    char* decrypted = allocate(hex_length);
    memcpy(decrypted, hex, (size_t)hex_length);
    check("TDEA_HexMode", TDEA_HexMode(decrypted, decrypted, key_hex, TQV_DECRYPT, "CBC", iv_hex));

    /* Remove the padding (in place; there is no sizing call, the result is
     * never longer than the input), then back to bytes. */
    int32_t unpadded = check("PAD_UnpadHex", PAD_UnpadHex(decrypted, hex_length, decrypted, 8, 0));
    decrypted[unpadded] = '\0';
    int32_t recovered_length = check("CNV_BytesFromHexStr", CNV_BytesFromHexStr(NULL, 0, decrypted));
    char* recovered = allocate(recovered_length);
    check("CNV_BytesFromHexStr", CNV_BytesFromHexStr((uint8_t*)recovered, recovered_length, decrypted));
    printf("decrypted:  %s\n", recovered);

    /* A failure that a program must expect: the wrong key (or changed data)
     * shows as bad padding, one code for every kind. */
    memcpy(decrypted, hex, (size_t)hex_length + 1);
    check("TDEA_HexMode", TDEA_HexMode(decrypted, decrypted, wrong_key_hex, TQV_DECRYPT, "CBC", iv_hex));
    int32_t refused = PAD_UnpadHex(decrypted, hex_length, decrypted, 8, 0);
    if (refused == TQV_E_BAD_PADDING)
        printf("wrong key:  %s\n", code_name(refused));
    else
        check("PAD_UnpadHex", refused);

    const int same = recovered_length == text_length && memcmp(recovered, text, (size_t)text_length) == 0;
    free(recovered);
    free(decrypted);
    free(hex);
    free(data);
    free(key);
    return same ? EXIT_SUCCESS : EXIT_FAILURE;
}
