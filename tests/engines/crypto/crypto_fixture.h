#pragma once

#include "base/error.h"
#include "components/algorithms.h"
#include "engines/crypto/crypto_engines.h"
#include "support/core/files.h"

#include <gtest/gtest.h>

namespace velkarn {

struct CryptoTest : testing::Test {
    CryptoTest() { RegisterCryptoEngines(); }
};

inline Bytes Hex(std::string_view digits)
{
    Bytes bytes;
    for (std::size_t i = 0; i < digits.size(); i += 2)
        bytes.push_back(static_cast<std::uint8_t>(std::stoi(std::string(digits.substr(i, 2)), nullptr, 16)));
    return bytes;
}

/// Feeds a cipher or compressor stream in pieces of one size and returns all that comes out.
template <class Stream, class Direction>
std::string RunStream(Stream& stream, Direction direction, std::string_view input,
                      std::size_t piece = SIZE_MAX)
{
    std::string output;
    FunctionSink sink([&](ByteView bytes) { output += AsChars(bytes); });
    stream.Init(direction, sink);
    for (; !input.empty(); input.remove_prefix(std::min(piece, input.size())))
        stream.Write(AsBytes(input.substr(0, piece)));
    stream.Done();
    return output;
}

} // namespace velkarn
