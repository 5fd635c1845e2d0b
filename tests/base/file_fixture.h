#pragma once

#include "base/error.h"
#include "support/core/files.h"

#include <gmock/gmock.h>

namespace dori {

class FileFixture : public testing::Test {
protected:
    using Tree = std::map<std::string, std::string>;

    xstring path(std::string_view name) const { return xstring::from_native(dir / name); }
    Tree tree() const { return test::Snapshot(dir.path()); }

    const test::TempDir dir;
};

/// Matches a function that throws a win_error of this code whose first line is `prefix`.
inline auto FailsWith(ErrorCode code, const xstring& prefix)
{
    return testing::Throws<win_error>(
        testing::AllOf(testing::Property(&win_error::code, code),
                       testing::Property(&win_error::what, testing::StartsWith(prefix.native() + '\n'))));
}

} // namespace dori
