// Base64 and the strict Ed25519 check: the key and S rules are applied here before the
// library's own check, so a weak key or a malleable signature is refused whatever the
// library would say.
#include "support/signature.h"

#include <openssl/evp.h>

#include <cstring>

// ---- base64 ---------------------------------------------------------------------------

static int signature_base64_value(unsigned char c)
{
    if (c >= 'A' && c <= 'Z')
        return c - 'A';
    if (c >= 'a' && c <= 'z')
        return c - 'a' + 26;
    if (c >= '0' && c <= '9')
        return c - '0' + 52;
    if (c == '+')
        return 62;
    if (c == '/')
        return 63;
    return -1;
}

static int signature_is_space(unsigned char c)
{
    return c == ' ' || c == '\t' || c == '\r' || c == '\n';
}

int signature_base64_decode(const char *text, int64_t length, unsigned char *out, int cap)
{
    int produced = 0;
    int quad[4];
    int have = 0;
    int padding = 0;
    int closed = 0;   // a padded block ended the data: only white space may follow
    for (int64_t i = 0; i < length; i++) {
        unsigned char c = (unsigned char)text[i];
        if (signature_is_space(c))
            continue;
        if (closed || (padding > 0 && c != '='))
            return -1;
        int v;
        if (c == '=') {
            if (have < 2)
                return -1;
            padding++;
            v = 0;
        } else if ((v = signature_base64_value(c)) < 0) {
            return -1;
        }
        quad[have++] = v;
        if (have < 4)
            continue;
        int bytes = 3 - padding;
        if (bytes < 1 || produced + bytes > cap)
            return -1;
        unsigned value = (unsigned)(quad[0] << 18 | quad[1] << 12 | quad[2] << 6 | quad[3]);
        out[produced++] = (unsigned char)(value >> 16);
        if (bytes > 1)
            out[produced++] = (unsigned char)(value >> 8);
        if (bytes > 2)
            out[produced++] = (unsigned char)value;
        have = 0;
        closed = padding > 0;
    }
    return have == 0 ? produced : -1;
}

int signature_from_bytes(const unsigned char *data, int64_t length, unsigned char out[SIGNATURE_SIZE])
{
    if (length == SIGNATURE_SIZE) {
        memcpy(out, data, SIGNATURE_SIZE);
        return 0;
    }
    if (!data || length <= 0 || length > SIGNATURE_TEXT_MAX)
        return 1;
    unsigned char decoded[SIGNATURE_SIZE];
    if (signature_base64_decode((const char *)data, length, decoded, sizeof decoded) != SIGNATURE_SIZE)
        return 1;
    memcpy(out, decoded, SIGNATURE_SIZE);
    return 0;
}

// ---- keys -----------------------------------------------------------------------------

// The y coordinates (little-endian, bit 255 clear) of the eight points of small order:
// the identity (order 1), y = -1 (order 2), y = 0 (the two points of order 4) and the two
// y of the four points of order 8. A key on any of them verifies forged signatures for a
// share of all messages; with x's sign bit either way, so x = 0 written with a set sign
// bit is caught as well.
static const unsigned char signature_small_order_y[][SIGNATURE_KEY_SIZE] = {
    {0x01},
    {0xec, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff,
     0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0x7f},
    {0x00},
    {0xc7, 0x17, 0x6a, 0x70, 0x3d, 0x4d, 0xd8, 0x4f, 0xba, 0x3c, 0x0b, 0x76, 0x0d, 0x10, 0x67, 0x0f,
     0x2a, 0x20, 0x53, 0xfa, 0x2c, 0x39, 0xcc, 0xc6, 0x4e, 0xc7, 0xfd, 0x77, 0x92, 0xac, 0x03, 0x7a},
    {0x26, 0xe8, 0x95, 0x8f, 0xc2, 0xb2, 0x27, 0xb0, 0x45, 0xc3, 0xf4, 0x89, 0xf2, 0xef, 0x98, 0xf0,
     0xd5, 0xdf, 0xac, 0x05, 0xd3, 0xc6, 0x33, 0x39, 0xb1, 0x38, 0x02, 0x88, 0x6d, 0x53, 0xfc, 0x05},
};
static const int SIGNATURE_SMALL_ORDER_TOTAL = (int)(sizeof signature_small_order_y / sizeof signature_small_order_y[0]);

// 1 when the 255-bit y of key is 2^255 - 19 or above: bytes 1 to 30 all 0xff, the top
// byte 0x7f (sign bit aside) and the lowest at least 0xed.
static int signature_y_unreduced(const unsigned char key[SIGNATURE_KEY_SIZE])
{
    if ((key[31] & 0x7f) != 0x7f || key[0] < 0xed)
        return 0;
    for (int i = 1; i < 31; i++)
        if (key[i] != 0xff)
            return 0;
    return 1;
}

int signature_key_check(const unsigned char key[SIGNATURE_KEY_SIZE])
{
    if (signature_y_unreduced(key))
        return SIGNATURE_KEY_NOT_CANONICAL;
    unsigned char y[SIGNATURE_KEY_SIZE];
    memcpy(y, key, sizeof y);
    y[31] &= 0x7f;
    for (int i = 0; i < SIGNATURE_SMALL_ORDER_TOTAL; i++)
        if (memcmp(y, signature_small_order_y[i], sizeof y) == 0)
            return SIGNATURE_KEY_SMALL_ORDER;
    return SIGNATURE_KEY_OK;
}

int signature_key_from_base64(const char *text, unsigned char key[SIGNATURE_KEY_SIZE])
{
    unsigned char decoded[SIGNATURE_KEY_SIZE];
    if (!text || signature_base64_decode(text, (int64_t)strlen(text), decoded, sizeof decoded) != SIGNATURE_KEY_SIZE)
        return SIGNATURE_KEY_MALFORMED;
    memcpy(key, decoded, SIGNATURE_KEY_SIZE);
    return signature_key_check(key);
}

const char *signature_key_message(int result)
{
    switch (result) {
    case SIGNATURE_KEY_OK: return "is usable";
    case SIGNATURE_KEY_MALFORMED: return "is not the base64 of 32 bytes";
    case SIGNATURE_KEY_SMALL_ORDER: return "is a point of small order";
    case SIGNATURE_KEY_NOT_CANONICAL: return "is not in its canonical form";
    default: return "cannot be used";
    }
}

// ---- signatures -----------------------------------------------------------------------

// The order of the group, 2^252 + 27742317777372353535851937790883648493, little-endian.
static const unsigned char signature_group_order[32] = {
    0xed, 0xd3, 0xf5, 0x5c, 0x1a, 0x63, 0x12, 0x58, 0xd6, 0x9c, 0xf7, 0xa2, 0xde, 0xf9, 0xde, 0x14,
    0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x10,
};

int signature_s_is_reduced(const unsigned char signature[SIGNATURE_SIZE])
{
    const unsigned char *s = signature + 32;
    for (int i = 31; i >= 0; i--) {
        if (s[i] != signature_group_order[i])
            return s[i] < signature_group_order[i];
    }
    return 0;   // equal to the order
}

int signature_verify(const unsigned char *data, size_t length, const unsigned char signature[SIGNATURE_SIZE],
                     const unsigned char key[SIGNATURE_KEY_SIZE])
{
    if (signature_key_check(key) != SIGNATURE_KEY_OK || !signature_s_is_reduced(signature))
        return 1;
    EVP_PKEY *pkey = EVP_PKEY_new_raw_public_key(EVP_PKEY_ED25519, nullptr, key, SIGNATURE_KEY_SIZE);
    if (!pkey)
        return 1;
    EVP_MD_CTX *ctx = EVP_MD_CTX_new();
    int result = 1;
    if (ctx && EVP_DigestVerifyInit(ctx, nullptr, nullptr, nullptr, pkey) == 1 &&
        EVP_DigestVerify(ctx, signature, SIGNATURE_SIZE, data, length) == 1)
        result = 0;
    EVP_MD_CTX_free(ctx);
    EVP_PKEY_free(pkey);
    return result;
}
