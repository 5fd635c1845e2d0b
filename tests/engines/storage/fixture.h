#pragma once

#include "suite/velkarn_error.h"
#include "suite/verification.h"
#include "support/storage/storages.h"

#include <gmock/gmock.h>

namespace velkarn {

using namespace test;
using testing::ElementsAre;
using testing::IsEmpty;
using testing::UnorderedElementsAre;
using Tree = std::map<std::string, std::string>;

/// Matches a callable that throws the error of this catalogue key.
inline auto FailsWith(const char* key)
{
    return testing::ThrowsMessage<generic_error>(testing::HasSubstr(velkarn_error(key).what()));
}

inline ErrorAction GoOn(const xstring&, const generic_error&)
{
    return ErrorAction::Continue;
}

inline std::string ReadAll(const IEncryptedFile& file)
{
    Bytes bytes(file.GetSize());
    file.OpenReader()->Read(bytes);
    return std::string(AsChars(bytes));
}

class StorageTest : public testing::Test {
protected:
    /// Writes a file below `in` and returns its path.
    std::string Source(const std::string& name, std::string_view contents) const
    {
        WriteFile(in + '/' + name, contents);
        return in + '/' + name;
    }

    const TempDir dir;
    const std::string in = dir / "in";
    const std::string out = dir / "out";
    const std::string box = dir / "box.edc";
};

} // namespace velkarn
