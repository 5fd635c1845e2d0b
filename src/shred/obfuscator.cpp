#include "shred/obfuscator.h"

#include "base/temp_files.h"
#include "platform/file_io.h"
#include "platform/mounts.h"

#include <algorithm>

namespace velkarn {

using namespace shredding_queue;

Claim NameObfuscator::ClaimRenamer()
{
    return ClaimMutex(renamer_, u"Shredding engine : Unable to claim renamer mutex.");
}

void NameObfuscator::Rename(queue_record& record, unsigned times)
{
    constexpr int kShortening = kMaxRenames / 2;
    int length = std::max(record.current_name.length() - kShortening, 1);
    for (; times > 0; --times, ++length) {
        const Claim claim = ClaimRenamer();
        const xstring name = MakeTempName(record.folder, length);
        if (name.empty())
            return;
        record.RenameTo(name);
    }
}

void NameObfuscator::ReplaceTinyFile(queue_record& record, ByteView pattern)
{
    constexpr std::size_t kTinySize = 16;
    const Claim claim = ClaimRenamer();
    const xstring name = MakeTempName(record.folder, record.initial_name.length());
    if (name.empty())
        return;

    const xstring path = record.folder + name;
    const xfile tiny(path, Access::Write, Disposition::CreateNew, Share::ReadWrite, kPrivateFileMode);
    if (platform::Write(tiny.descriptor(), pattern.data(), kTinySize) && platform::Sync(tiny.descriptor()) &&
        platform::Rename(record.current_path().native(), path.native(), platform::Existing::Replace))
        record.current_name = name;
    else
        (void)platform::RemoveFile(path.native());
}

bool IsNtfsVolume(const xstring& path)
{
    // The user-space driver does not say which file system it serves; the extra step harms no other.
    const auto mount = platform::MountOf(path.native());
    return mount && (mount->type.starts_with("ntfs") || mount->type == "fuseblk");
}

} // namespace velkarn
