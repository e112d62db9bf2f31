/*
 * Computes a table-driven CRC-32 and a SHA-1 digest as text. The CRC side only advances a running
 * value, with the table built on the first call; the caller supplies the starting value and the
 * final inversion. The SHA-1 side takes OpenSSL through create, init, update and final in that
 * order, and leaves at the first step that fails.
 */
#include "Runtime/Utilities/Digest.h"

#include "Runtime/Utilities/LogAssert.h"

#include <openssl/err.h>
#include <openssl/evp.h>

// ---- CRC-32 ------------------------------------------------------------------------------------

namespace
{
// Reverses the lowest bits of value: each pass moves its lowest bit into the bottom of result, so
// Reflect(1, 8) is 0x80.
UInt32 Reflect(UInt32 value, int bits)
{
    UInt32 result = 0;
    for (int i = 0; i < bits; ++i, value >>= 1)
        result = (result << 1) | (value & 1);
    return result;
}

// Entry i: the CRC of byte i for the IEEE 802.3 polynomial 0x04C11DB7 in reflected form.
struct CRCTable
{
    UInt32 entries[256];
    CRCTable()
    {
        for (UInt32 i = 0; i < 256; ++i)
        {
            // Byte 128 reflects to 1 and starts as 0x01000000; seven shifts bring the bit to the
            // top, the eighth applies the polynomial, and reflecting 0x04C11DB7 stores 0xEDB88320.
            UInt32 crc = Reflect(i, 8) << 24;
            for (int bit = 0; bit < 8; ++bit)
                crc = (crc & 0x80000000u) ? (crc << 1) ^ 0x04C11DB7u : crc << 1;
            entries[i] = Reflect(crc, 32);
        }
    }
};

// Built on first use; the decompression threads and the loading thread may get there together, which
// the function-local static makes safe.
const UInt32* GetCRCTable()
{
    static const CRCTable s_Table;
    return s_Table.entries;
}
} // namespace

UInt32 CRCFeed(UInt32 crc, const void* data, size_t length)
{
    const UInt32* table = GetCRCTable();
    const UInt8* bytes = static_cast<const UInt8*>(data);
    // The table is reflected, so the low byte is consumed first and the value shifts right. Length
    // 0 returns crc unchanged.
    for (size_t i = 0; i < length; ++i)
        crc = (crc >> 8) ^ table[(crc ^ bytes[i]) & 0xFF];
    return crc;
}

// ---- SHA-1 -------------------------------------------------------------------------------------

namespace
{
struct DigestContext
{
    EVP_MD_CTX* context = EVP_MD_CTX_new();
    ~DigestContext() { EVP_MD_CTX_free(context); }
};

// Returns the oldest queued OpenSSL error and drops the rest, so a later failure on this thread
// does not report a stale one.
unsigned long TakeError()
{
    unsigned long error = ERR_get_error();
    ERR_clear_error();
    return error;
}
} // namespace

EngineString GenerateHash(const void* data, size_t length)
{
    DigestContext digest;
    if (digest.context == nullptr)
    {
        ConsolePrintf("GenerateHash: failed to acquire context, err=%lx\n", TakeError());
        return EngineString();
    }
    if (EVP_DigestInit_ex(digest.context, EVP_sha1(), nullptr) != 1)
    {
        ConsolePrintf("GenerateHash: failed to create hasher, err=%lx\n", TakeError());
        return EngineString();
    }
    if (EVP_DigestUpdate(digest.context, data, length) != 1)
    {
        ConsolePrintf("GenerateHash: failed to hash data, err=%lx\n", TakeError());
        return EngineString();
    }
    unsigned char value[EVP_MAX_MD_SIZE];
    unsigned int valueLength = 0;
    if (EVP_DigestFinal_ex(digest.context, value, &valueLength) != 1 || valueLength != 20)
    {
        ConsolePrintf("GenerateHash: failed to get hash value, err=%lx\n", TakeError());
        return EngineString();
    }

    static const char kHexDigits[] = "0123456789abcdef";
    EngineString text(40, '0');
    for (unsigned int i = 0; i < 20; ++i)
    {
        text[2 * i] = kHexDigits[value[i] >> 4];
        text[2 * i + 1] = kHexDigits[value[i] & 0xF];
    }
    return text;
}
