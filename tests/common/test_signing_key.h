// A signing key made for one test run: an Ed25519 key pair whose public half, as the base64
// of its raw 32 bytes, goes into the options, and signatures made with it over test files.
#pragma once
#include <openssl/evp.h>

#include <string>
#include <vector>

struct test_signing_key {
    EVP_PKEY *key = nullptr;
    std::string public_base64;

    test_signing_key()
    {
        EVP_PKEY_CTX *ctx = EVP_PKEY_CTX_new_id(EVP_PKEY_ED25519, nullptr);
        if (ctx && EVP_PKEY_keygen_init(ctx) == 1)
            EVP_PKEY_keygen(ctx, &key);
        EVP_PKEY_CTX_free(ctx);
        unsigned char raw[32];
        size_t length = sizeof raw;
        if (key && EVP_PKEY_get_raw_public_key(key, raw, &length) == 1)
            public_base64 = base64(std::string((const char *)raw, length));
    }
    ~test_signing_key() { EVP_PKEY_free(key); }

    std::string sign(const std::string &data) const
    {
        unsigned char signature[64];
        size_t length = sizeof signature;
        EVP_MD_CTX *ctx = EVP_MD_CTX_new();
        bool ok = ctx && EVP_DigestSignInit(ctx, nullptr, nullptr, nullptr, key) == 1 &&
                  EVP_DigestSign(ctx, signature, &length, (const unsigned char *)data.data(), data.size()) == 1;
        EVP_MD_CTX_free(ctx);
        return ok ? std::string((const char *)signature, length) : std::string();
    }

    static std::string base64(const std::string &bytes)
    {
        std::vector<unsigned char> out(4 * ((bytes.size() + 2) / 3) + 1);
        int n = EVP_EncodeBlock(out.data(), (const unsigned char *)bytes.data(), (int)bytes.size());
        return std::string((const char *)out.data(), n > 0 ? (size_t)n : 0);
    }
};

