#pragma once

#include "base/bytes.h"
#include "base/error.h"
#include "base/xstring.h"
#include "support/core/files.h"

#include <string>
#include <vector>

/// A target hands one input to a reader of outside bytes. The reader may refuse it with a `generic_error`;
/// any other exception, a crash, a hang or a broken Expect is a fault.
namespace velkarn {}
namespace fuzz {

using namespace dori;
using namespace velkarn;
using Seeds = std::vector<std::string>;

struct Target {
    std::string name;
    /// Whether the reader accepted the input.
    bool (*run)(ByteView input);
    /// Inputs that it accepts, from our own writers where there are any.
    Seeds (*seeds)();
};

using Targets = std::vector<Target>;

const Targets& AllTargets();
/// Once, before any target runs.
void Prepare();

// For the targets.

Targets HeadTargets();
Targets DirectoryTargets();
Targets RecoveryTargets();
Targets KeyTargets();
Targets KeyDatabaseTargets();
Targets TextTargets();
Targets QueueTargets();
Targets WebTargets();
Targets PictureTargets();

template <class Read>
bool Accepts(Read read)
{
    try {
        read();
        return true;
    } catch (const generic_error&) {
        return false;
    }
}

/// Throws what no reader catches.
void Expect(bool condition, const char* promise);

/// The path of a file in the temporary folder, which does not exist. Each call gives the same one.
xstring ScratchPath();
/// That file, with these contents.
xstring ScratchFile(ByteView contents);
std::string ContentsOf(const xstring& path);

inline std::string ToSeed(ByteView bytes)
{
    return std::string(AsChars(bytes));
}

/// Makes the last sixteen bytes the MD5 of those before.
void RepairMd5(MutableBytes record);

} // namespace fuzz
