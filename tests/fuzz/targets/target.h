#pragma once

#include "base/bytes.h"
#include "base/error.h"
#include "base/xstring.h"
#include "components/algorithms.h"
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

/// Whether a password is stretched quickly enough under these settings, which a file names: by a digest,
/// or by Argon2 at its fewest passes. More passes only run the same code for longer.
bool QuickToStretch(std::uint32_t scheme, std::uint32_t passes);
/// Settings that our writers accept, with the cheapest Argon2.
Algorithms QuickArgon2();

/// Makes the last sixteen bytes the MD5 of those before.
void RepairMd5(MutableBytes record);

} // namespace fuzz
