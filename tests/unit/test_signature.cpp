// Tests of base64 and the strict Ed25519 check: the decoder's refusals, the keys of small
// order and with an unreduced y, S at and around the group order, and real signatures made
// at test time against their malleated and forged variants.
#include <gtest/gtest.h>

#include "support/signature.h"
#include "test_signing_key.h"

#include <cstring>
#include <string>
#include <vector>

namespace {

// Takes two digits per byte, first pair first, so "ecff" gives 0xec, 0xff. A lone last digit is
// dropped, and a pair that does not start with a hex digit makes std::stoi throw.
std::vector<unsigned char> from_hex(const std::string &hex)
{
    std::vector<unsigned char> out;
    for (size_t i = 0; i + 1 < hex.size(); i += 2)
        out.push_back((unsigned char)std::stoi(hex.substr(i, 2), nullptr, 16));
    return out;
}

TEST(SignatureBase64, Decodes)
{
    // The result is the number of decoded bytes, 0 for an empty text and -1 for a refusal. White
    // space may stand anywhere, but the other characters must form whole blocks of four: "aGVs"
    // gives 3 bytes and "bG8=" 2, so 5 in all.
    struct {
        const char *text;
        int result;
        std::string bytes;
    } cases[] = {
        {"aGVsbG8=", 5, "hello"},
        {"aGVsbG8h", 6, "hello!"},
        {"aGVs\nbG8=\n", 5, "hello"},
        {" \taGk=\r\n ", 2, "hi"},
        {"aGk=", 2, "hi"},
        {"aA==", 1, "h"},
        {"", 0, ""},
        {"aGVsbG8", -1, ""},
        {"aGVsbG8==", -1, ""},
        {"a===", -1, ""},
        {"aGVs*G8=", -1, ""},
        // Data after the padding, inside its block and after it.
        {"aG=sbG8=", -1, ""},
        {"aA=A", -1, ""},
        {"aGVsbG8=aGk=", -1, ""},
        {"aGk=aGVs", -1, ""},
        {"aA==aA==", -1, ""},
        {"aGk=\naGVs\n", -1, ""},
        {"aGk=a", -1, ""},
        {"aGk==", -1, ""},
        {"aA===", -1, ""},
    };
    for (auto &c : cases) {
        SCOPED_TRACE(c.text);
        unsigned char out[16];
        int n = signature_base64_decode(c.text, (int64_t)strlen(c.text), out, sizeof out);
        EXPECT_EQ(n, c.result);
        // The buffer is compared only after a success with data: it starts uninitialised, and -1
        // cast to size_t would become a huge length.
        if (n > 0) {
            EXPECT_EQ(std::string((const char *)out, (size_t)n), c.bytes);
        }
    }
    // The capacity counts decoded bytes, not whole blocks of three: 5 bytes do not fit into 2, but
    // the 2 bytes of a padded block fit exactly.
    unsigned char small[2];
    EXPECT_EQ(signature_base64_decode("aGVsbG8=", 8, small, sizeof small), -1);
    EXPECT_EQ(signature_base64_decode("aGk=", 4, small, sizeof small), 2);
}

TEST(SignatureBytes, RawOrBase64)
{
    // Byte 7 is not a base64 character, so the 63 and 65 byte variants cannot pass as text when
    // their length rules them out as raw signatures.
    std::string raw(64, '\x07');
    std::string text = test_signing_key::base64(raw);
    // Here 0 means accepted. Raw data needs exactly 64 bytes, and a text has to decode to exactly
    // 64. The last case adds only spaces, which the decoder would skip, so it is the length of the
    // text that gets it refused.
    struct {
        const char *name;
        std::string data;
        int result;
    } cases[] = {
        {"raw", raw, 0},
        {"base64", text, 0},
        {"base64 with a line end", text + "\n", 0},
        {"63 raw bytes", raw.substr(0, 63), 1},
        {"65 raw bytes", raw + "x", 1},
        {"base64 of 63 bytes", test_signing_key::base64(raw.substr(0, 63)), 1},
        {"empty", "", 1},
        {"base64 too long a text", text + std::string(5000, ' '), 1},
    };
    for (auto &c : cases) {
        SCOPED_TRACE(c.name);
        unsigned char out[SIGNATURE_SIZE] = {};
        EXPECT_EQ(signature_from_bytes((const unsigned char *)c.data.data(), (int64_t)c.data.size(), out), c.result);
        if (c.result == 0) {
            EXPECT_EQ(std::string((const char *)out, 64), raw);
        }
    }
}

TEST(SignatureKey, SmallOrderAndUnreducedKeysAreRefused)
{
    test_signing_key real;
    // Sixty digits, that is 30 bytes of 0xff. Keys are little-endian with the sign of x in the top
    // bit of the last byte, so "ed" + ff30 + "7f" is 2^255 - 19, the field prime p.
    std::string ff30(60, 'f');
    // Both kinds of refusal have their own code, and the form of y decides first: p and p + 1
    // reduce to 0 and 1, which belong to points of small order, yet they are expected as not
    // canonical.
    struct {
        const char *name;
        std::string hex;
        int result;
    } cases[] = {
        // The eight points of small order.
        {"identity", "0100000000000000000000000000000000000000000000000000000000000000", SIGNATURE_KEY_SMALL_ORDER},
        {"order 2", "ecffffffffffffffffffffffffffffffffffffffffffffffffffffffffffff7f", SIGNATURE_KEY_SMALL_ORDER},
        {"order 4, all zero", "0000000000000000000000000000000000000000000000000000000000000000", SIGNATURE_KEY_SMALL_ORDER},
        {"order 4, sign set", "0000000000000000000000000000000000000000000000000000000000000080", SIGNATURE_KEY_SMALL_ORDER},
        {"order 8 a", "c7176a703d4dd84fba3c0b760d10670f2a2053fa2c39ccc64ec7fd7792ac037a", SIGNATURE_KEY_SMALL_ORDER},
        {"order 8 b", "c7176a703d4dd84fba3c0b760d10670f2a2053fa2c39ccc64ec7fd7792ac03fa", SIGNATURE_KEY_SMALL_ORDER},
        {"order 8 c", "26e8958fc2b227b045c3f489f2ef98f0d5dfac05d3c63339b13802886d53fc05", SIGNATURE_KEY_SMALL_ORDER},
        {"order 8 d", "26e8958fc2b227b045c3f489f2ef98f0d5dfac05d3c63339b13802886d53fc85", SIGNATURE_KEY_SMALL_ORDER},
        // x = 0 written with its sign bit set.
        {"identity, sign set", "0100000000000000000000000000000000000000000000000000000000000080", SIGNATURE_KEY_SMALL_ORDER},
        {"order 2, sign set", "ecffffffffffffffffffffffffffffffffffffffffffffffffffffffffffffff", SIGNATURE_KEY_SMALL_ORDER},
        // y at or above 2^255 - 19.
        {"y = p", "ed" + ff30 + "7f", SIGNATURE_KEY_NOT_CANONICAL},
        {"y = p + 1", "ee" + ff30 + "7f", SIGNATURE_KEY_NOT_CANONICAL},
        {"y = 2^255 - 1", "ff" + ff30 + "7f", SIGNATURE_KEY_NOT_CANONICAL},
        {"y = p, sign set", "ed" + ff30 + "ff", SIGNATURE_KEY_NOT_CANONICAL},
        // Neighbours that are neither.
        {"y = 2", "0200000000000000000000000000000000000000000000000000000000000000", SIGNATURE_KEY_OK},
        {"y = p - 2", "eb" + ff30 + "7f", SIGNATURE_KEY_OK},
        {"y = p with byte 30 not 0xff", "ed" + std::string(58, 'f') + "fe7f", SIGNATURE_KEY_OK},
        {"order 8 a, last byte changed", "c7176a703d4dd84fba3c0b760d10670f2a2053fa2c39ccc64ec7fd7792ac037b",
         SIGNATURE_KEY_OK},
    };
    for (auto &c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<unsigned char> key = from_hex(c.hex);
        // The check takes a bare pointer and no length, so a mistyped constant has to stop here
        // before it is read past its end.
        ASSERT_EQ(key.size(), 32u);
        EXPECT_EQ(signature_key_check(key.data()), c.result);
        unsigned char decoded[SIGNATURE_KEY_SIZE];
        // The same key as base64 must get the same verdict, since the text form adds only the
        // malformed result to those of the byte check.
        std::string text = test_signing_key::base64(std::string(key.begin(), key.end()));
        EXPECT_EQ(signature_key_from_base64(text.c_str(), decoded), c.result);
    }
    unsigned char key[SIGNATURE_KEY_SIZE];
    EXPECT_EQ(signature_key_from_base64(real.public_base64.c_str(), key), SIGNATURE_KEY_OK);
    // Three ways to be malformed: an incomplete block, no data at all, and valid base64 that
    // decodes to 31 bytes instead of 32.
    EXPECT_EQ(signature_key_from_base64("key", key), SIGNATURE_KEY_MALFORMED);
    EXPECT_EQ(signature_key_from_base64("", key), SIGNATURE_KEY_MALFORMED);
    EXPECT_EQ(signature_key_from_base64(test_signing_key::base64(std::string(31, 'k')).c_str(), key),
              SIGNATURE_KEY_MALFORMED);
}

// S as 32 little-endian bytes into a signature whose R is zero.
std::vector<unsigned char> with_s(const std::string &s_hex)
{
    std::vector<unsigned char> signature(64, 0);
    std::vector<unsigned char> s = from_hex(s_hex);
    // Copies a fixed 32 bytes into the second half of the signature, so s_hex must hold at least
    // 64 digits.
    memcpy(signature.data() + 32, s.data(), 32);
    return signature;
}

TEST(SignatureS, MustBeBelowTheGroupOrder)
{
    // Thirty digits, that is 15 zero bytes. The group order L has 16 low bytes, these zeros and a
    // top byte of 0x10.
    const std::string zeros15(30, '0');
    // Since the numbers are little-endian, the comparison has to be decided from the last byte
    // down. 2^252 + 2^128 has lower low bytes than L but is larger because of byte 16; the last
    // case matches L in its first byte but is smaller because of byte 15.
    struct {
        const char *name;
        std::string s_hex;
        int reduced;
    } cases[] = {
        {"zero", std::string(64, '0'), 1},
        {"order - 1", "ecd3f55c1a631258d69cf7a2def9de14" + zeros15 + "10", 1},
        {"order", "edd3f55c1a631258d69cf7a2def9de14" + zeros15 + "10", 0},
        {"order + 1", "eed3f55c1a631258d69cf7a2def9de14" + zeros15 + "10", 0},
        {"2^252", std::string(62, '0') + "10", 1},
        {"2^252 + 2^128", std::string(32, '0') + "01" + std::string(28, '0') + "10", 0},
        {"top byte 0x11", std::string(62, '0') + "11", 0},
        {"all ones", std::string(64, 'f'), 0},
        {"order with a lower middle byte", "edd3f55c1a631258d69cf7a2def9de13" + zeros15 + "10", 1},
    };
    for (auto &c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<unsigned char> signature = with_s(c.s_hex);
        EXPECT_EQ(signature_s_is_reduced(signature.data()), c.reduced);
    }
}

// a + b for 32-byte little-endian numbers (the carry out of the top is dropped).
void add_le(unsigned char *a, const unsigned char *b)
{
    // A sum is at most 255 + 255 + 1 = 511, so the carry is 0 or 1: 0xff + 0x01 stores 0x00 and
    // carries 1.
    unsigned carry = 0;
    for (int i = 0; i < 32; i++) {
        unsigned sum = a[i] + b[i] + carry;
        a[i] = (unsigned char)sum;
        carry = sum >> 8;
    }
}

TEST(SignatureVerify, RealSignaturesOnlyInTheirStrictForm)
{
    test_signing_key key;
    unsigned char raw_key[SIGNATURE_KEY_SIZE];
    ASSERT_EQ(signature_key_from_base64(key.public_base64.c_str(), raw_key), SIGNATURE_KEY_OK);
    const std::string message = "#!/bin/sh\necho installing\n";
    std::string signature = key.sign(message);
    // Checked before the halves are used: R is bytes 0 to 31 and S bytes 32 to 63.
    ASSERT_EQ(signature.size(), 64u);
    std::vector<unsigned char> good(signature.begin(), signature.end());
    // S + L: the same point equation, a second signature for the same message.
    std::vector<unsigned char> high = good;
    std::vector<unsigned char> order = from_hex("edd3f55c1a631258d69cf7a2def9de14" + std::string(30, '0') + "10");
    // Adds to the S half only. A valid S is below L, and L is below 2^253, so the sum fits in 32
    // bytes and no carry is lost. Only the range check on S can refuse the result.
    add_le(high.data() + 32, order.data());
    std::vector<unsigned char> flipped = good;
    // Byte 5 lies in R, which takes part both in the point equation and in the hash, so one
    // changed bit must be enough to fail.
    flipped[5] ^= 1;
    struct {
        const char *name;
        std::vector<unsigned char> signature;
        std::string data;
        int result;
    } cases[] = {
        {"the signature", good, message, 0},
        {"S plus the group order", high, message, 1},
        {"another message", good, message + " ", 1},
        {"a changed R", flipped, message, 1},
    };
    // The verifier returns 0 for a valid signature. All rows use the same key, so each refusal
    // comes from the one thing its row changes.
    for (auto &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(signature_verify((const unsigned char *)c.data.data(), c.data.size(), c.signature.data(), raw_key),
                  c.result);
    }
}

TEST(SignatureVerify, ForgeriesWithAWeakKeyNeverPass)
{
    // With a key of small order, R the identity and S = 0 satisfy the check for every
    // message whose hash is a multiple of the key's order: a quarter of all messages here.
    struct {
        const char *name;
        std::string key_hex;
    } keys[] = {
        {"all zero", std::string(64, '0')},
        {"identity", "01" + std::string(62, '0')},
        {"order 8", "c7176a703d4dd84fba3c0b760d10670f2a2053fa2c39ccc64ec7fd7792ac037a"},
    };
    std::vector<unsigned char> forged(64, 0);
    // A little-endian y of 1 with a clear sign bit encodes the identity; the zero bytes after it
    // complete R and make S zero.
    forged[0] = 1;   // R = the identity, S = 0
    for (auto &k : keys) {
        SCOPED_TRACE(k.name);
        std::vector<unsigned char> key = from_hex(k.key_hex);
        int passed = 0;
        // Without a refusal of the key, the identity would pass all 64 messages and a key of order
        // 8 about 8 of them. One message could fail by chance; with this many, a count of zero
        // shows that the verifier itself rejects the key.
        for (int i = 0; i < 64; i++) {
            std::string message = "installer " + std::to_string(i);
            passed += signature_verify((const unsigned char *)message.data(), message.size(), forged.data(),
                                       key.data()) == 0;
        }
        EXPECT_EQ(passed, 0);
    }
}

}  // namespace
