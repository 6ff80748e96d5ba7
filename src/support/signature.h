// Base64 decoding and the Ed25519 check of signed bytes: pure functions over memory, with
// the strict rules that make a signature mean the same whatever library checks it (keys of
// small order or with an unreduced coordinate refused, S below the group order).
#pragma once
#include <cstddef>
#include <cstdint>

constexpr int SIGNATURE_SIZE = 64;       // R (32 bytes) then S (32 bytes, little-endian)
constexpr int SIGNATURE_KEY_SIZE = 32;   // the compressed point: y, and x's sign in bit 255
// A signature given as base64 text is read up to this many bytes; a longer one is refused.
constexpr int64_t SIGNATURE_TEXT_MAX = 4096;

// Decodes standard base64 (padding required, white space around and between ignored) into
// out. Returns the bytes decoded, or -1 on a malformed text or one longer than cap.
int signature_base64_decode(const char *text, int64_t length, unsigned char *out, int cap);

// A signature as its 64 bytes: raw (exactly 64 bytes), or their base64 as text. 0 taken,
// 1 malformed.
int signature_from_bytes(const unsigned char *data, int64_t length, unsigned char out[SIGNATURE_SIZE]);

// What a public key is worth.
enum {
    SIGNATURE_KEY_OK = 0,
    SIGNATURE_KEY_MALFORMED = 1,      // not the base64 of 32 bytes
    SIGNATURE_KEY_SMALL_ORDER = 2,    // one of the points of order 1, 2, 4 or 8
    SIGNATURE_KEY_NOT_CANONICAL = 3,  // y not reduced below 2^255 - 19
};
// Judges the raw key bytes: SIGNATURE_KEY_OK, _SMALL_ORDER or _NOT_CANONICAL.
int signature_key_check(const unsigned char key[SIGNATURE_KEY_SIZE]);
// Decodes a base64 key into key and judges it as above (or _MALFORMED).
int signature_key_from_base64(const char *text, unsigned char key[SIGNATURE_KEY_SIZE]);
// A short phrase for a key result ("is of small order"...), for the user's message.
const char *signature_key_message(int result);

// 1 when the signature's S is below the group order, 0 when it is not.
int signature_s_is_reduced(const unsigned char signature[SIGNATURE_SIZE]);

// Ed25519 over length bytes at data. 0 valid; 1 not (a refused key or S, or the check
// fails).
int signature_verify(const unsigned char *data, size_t length, const unsigned char signature[SIGNATURE_SIZE],
                     const unsigned char key[SIGNATURE_KEY_SIZE]);
