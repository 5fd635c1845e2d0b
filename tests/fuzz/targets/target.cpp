#include "fuzz/targets/target.h"

#include "base/md5.h"
#include "components/hash.h"
#include "support/key_database/databases.h"
#include "support/storage/storages.h"

#include <cstdio>
#include <cstdlib>
#include <stdexcept>

namespace fuzz {

const Targets& AllTargets()
{
    static const Targets all = [] {
        Targets targets;
        for (const auto group : {HeadTargets, DirectoryTargets, RecoveryTargets, KeyTargets,
                                 KeyDatabaseTargets, TextTargets, QueueTargets, WebTargets, PictureTargets})
            for (const Target& target : group())
                targets.push_back(target);
        return targets;
    }();
    return all;
}

void Prepare()
{
    test::UseQuickKeys();
}

void Expect(bool condition, const char* promise)
{
    if (!condition)
        throw std::logic_error(std::string("Expected that ") + promise);
}

xstring ScratchPath()
{
    const std::string path = std::string(std::getenv("TMPDIR")) + "/input";
    std::remove(path.c_str());
    return xstring::from_native(path);
}

xstring ScratchFile(ByteView contents)
{
    const xstring path = ScratchPath();
    test::WriteFile(path.native(), AsChars(contents));
    return path;
}

std::string ContentsOf(const xstring& path)
{
    return test::ReadFile(path.native());
}

bool QuickToStretch(std::uint32_t scheme, std::uint32_t passes)
{
    // Scheme 0 and pass count 0 name the defaults: Argon2 at three passes.
    return scheme == hash_scheme::kPlain || passes == 1;
}

Algorithms QuickArgon2()
{
    Algorithms algorithms = test::QuickAlgorithms();
    algorithms.hash.scheme = hash_scheme::kArgon2id;
    algorithms.hash.passes = 1;
    return algorithms;
}

void RepairMd5(MutableBytes record)
{
    if (record.size() < sizeof(md5_digest))
        return;
    const md5_digest digest = MD5Digest(record.first(record.size() - sizeof digest));
    std::copy(digest.begin(), digest.end(), record.end() - sizeof digest);
}

} // namespace fuzz
