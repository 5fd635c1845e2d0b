// Matching a file against the stored passwords, against stretching them one after the other.

#include "base/format.h"
#include "engines/engines.h"
#include "keys/key_block.h"
#include "keys/storage_key.h"
#include "passwords/server/key_requests.h"
#include "suite/storage_access.h"
#include "support/key_database/databases.h"
#include "support/measure.h"

#include <gtest/gtest.h>

#include <cstdio>

namespace velkarn::key_server {
namespace {

constexpr int kPasswords = 40;

TEST(Bench, Match)
{
    RegisterEngines();
    const Algorithms algorithms = GetDefaultAlgorithms();
    const KeyParameters parameters = MakeKeyParameters(algorithms.hash, algorithms.cipher);
    passwords::KeyDatabase keys;
    for (int i = 0; i < kPasswords; ++i)
        test::AddPassword(keys, Format(u"key %u", i));

    const auto match = [&](const xstring& password) {
        passwords::CKeyBlock block(parameters);
        block.AddKey(std::make_unique<passwords::CPassword>(block, password));
        const auto message =
            KeyServerRequest{.parameters = parameters, .stored_block = block.StoreKey()}.Serialize();
        return bench::Seconds(
            [&] { EXPECT_GT(AnswerRequest(keys, *message, Handshake::Start()).size(), kRefusal.size()); });
    };
    const double serial = bench::Seconds([&] {
        passwords::CKeyBlock block(parameters);
        for (const auto& record : keys.passwords)
            block.StretchPassword(record.password);
    });
    std::printf("%d passwords stretched in turn: %.2f s\n", kPasswords, serial);
    std::printf("match with the last one: %.2fx of that; with the first: %.2fx\n",
                match(keys.passwords.back().password) / serial,
                match(keys.passwords.front().password) / serial);
}

} // namespace
} // namespace velkarn::key_server
