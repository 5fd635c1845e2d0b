// The stretching of passwords against published values and against the cryptographic library's own Argon2.

#include "crypto_fixture.h"
#include "engines/crypto/argon2.h"
#include "engines/crypto/blake2b.h"
#include "engines/crypto/gcrypt_library.h"

#include <gcrypt.h>

namespace velkarn {
namespace {

using crypto::Argon2Cost;
using crypto::Argon2id;
using crypto::Argon2Kernel;

constexpr Argon2Kernel kKernels[] = {Argon2Kernel::Best, Argon2Kernel::Portable};

Bytes ToBytes(const SecretBytes& bytes)
{
    return {bytes.begin(), bytes.end()};
}

Bytes LibraryArgon2id(ByteView password, ByteView salt, const Argon2Cost& cost, std::size_t size)
{
    const unsigned long parameters[] = {size, cost.passes, cost.memory_kib, cost.lanes};
    gcry_kdf_hd_t handle = nullptr;
    EXPECT_EQ(gcry_kdf_open(&handle, GCRY_KDF_ARGON2, GCRY_KDF_ARGON2ID, parameters, std::size(parameters),
                            password.data(), password.size(), salt.data(), salt.size(), cost.secret.data(),
                            cost.secret.size(), cost.data.data(), cost.data.size()),
              0u);
    Bytes key(size);
    EXPECT_EQ(gcry_kdf_compute(handle, nullptr), 0u);
    EXPECT_EQ(gcry_kdf_final(handle, key.size(), key.data()), 0u);
    gcry_kdf_close(handle);
    return key;
}

TEST(Blake2b, AgreesWithTheLibraryAcrossBlocksAndPieces)
{
    crypto::StartGcrypt();
    // Inputs around the block of 128 bytes, fed whole and in pieces of 1 and 100 bytes.
    const std::pair<std::size_t, int> sizes[] = {{20, GCRY_MD_BLAKE2B_160},
                                                 {32, GCRY_MD_BLAKE2B_256},
                                                 {48, GCRY_MD_BLAKE2B_384},
                                                 {64, GCRY_MD_BLAKE2B_512}};
    for (const std::size_t length : {0, 1, 127, 128, 129, 256, 300}) {
        const std::string input = test::Noise(length, static_cast<unsigned>(length) + 1);
        for (const auto& [digest_size, algorithm] : sizes) {
            Bytes expected(digest_size);
            gcry_md_hash_buffer(algorithm, expected.data(), input.data(), input.size());
            for (const std::size_t piece : {length + 1, std::size_t{1}, std::size_t{100}}) {
                crypto::Blake2b hash(digest_size);
                for (std::size_t at = 0; at < length; at += piece)
                    hash.Update(input.data() + at, std::min(piece, length - at));
                Bytes digest(digest_size);
                hash.Final(digest.data());
                EXPECT_EQ(digest, expected)
                    << length << " bytes in pieces of " << piece << ", digest of " << digest_size;
            }
        }
    }
}

TEST(Argon2, GivesThePublishedValue)
{
    const Bytes password(32, 0x01), salt(16, 0x02), secret(8, 0x03), data(12, 0x04);
    for (const Argon2Kernel kernel : kKernels)
        EXPECT_EQ(ToBytes(Argon2id(password, salt, {32, 4, 3, secret, data}, 32, kernel)),
                  Hex("0d640df58d78766c08c037a34a8b53c9d01ef0452d75b65eb52520e96b01e659"));
}

TEST(Argon2, AgreesWithTheLibraryAtEveryShape)
{
    crypto::StartGcrypt();
    // Lanes that do not divide the memory, segments shorter and longer than a block of addresses (128), keys
    // that take one digest, several, or a part of one.
    struct Case {
        Argon2Cost cost;
        std::size_t size;
    };
    const Bytes secret(5, 0x33), data(3, 0x44);
    const Case cases[] = {
        {{8, 1, 1}, 4},      {{16, 2, 2}, 20},  {{100, 3, 3}, 64}, {{1000, 4, 2}, 65},
        {{2048, 4, 1}, 100}, {{600, 5, 4}, 32}, {{4096, 1, 2}, 1}, {{520, 4, 3, secret, data}, 33},
    };
    // The long password with the long salt makes the input of the first digest exactly one BLAKE2b block,
    // which must be compressed as the last one.
    const Bytes passwords[] = {{'p', 0, 'w', 0}, Bytes(72, 'l')};
    const Bytes salts[] = {Bytes{'s'}, Bytes(16, 0xA5)};
    for (const Case& test : cases)
        for (const Bytes& password : passwords)
            for (const Bytes& salt : salts) {
                const Bytes expected = LibraryArgon2id(password, salt, test.cost, test.size);
                for (const Argon2Kernel kernel : kKernels)
                    EXPECT_EQ(ToBytes(Argon2id(password, salt, test.cost, test.size, kernel)), expected)
                        << test.cost.memory_kib << " KiB, " << test.cost.lanes << " lanes, "
                        << test.cost.passes << " passes, " << test.size << " bytes, password of "
                        << password.size() << ", salt of " << salt.size();
            }
    // The cost that every key is stretched at.
    EXPECT_EQ(ToBytes(Argon2id(passwords[0], salts[1], 2, 64)),
              LibraryArgon2id(passwords[0], salts[1], {64 * 1024, 4, 2}, 64));
}

TEST(Argon2, RefusesWhatCannotBeStretched)
{
    const Bytes password(4), salt(8);
    for (const Argon2Cost& cost : {Argon2Cost{31, 4, 1}, Argon2Cost{64, 0, 1}, Argon2Cost{64, 4, 0}})
        EXPECT_THROW(Argon2id(password, salt, cost, 32), app_error);
    EXPECT_THROW(Argon2id(password, salt, {64, 4, 1}, 0), app_error);
}

} // namespace
} // namespace velkarn
