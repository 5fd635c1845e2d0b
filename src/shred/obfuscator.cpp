#include "shred/obfuscator.h"

#include "base/check.h"
#include "base/temp_files.h"
#include "platform/file_io.h"
#include "platform/mounts.h"
#include "shred/run_journal.h"

#include <algorithm>

namespace velkarn {

using namespace shredding_queue;

Claim NameObfuscator::ClaimRenamer()
{
    return ClaimMutex(renamer_, u"Shredding engine : Unable to claim renamer mutex.");
}

void NameObfuscator::Rename(int folder, queue_record& record, unsigned times)
{
    constexpr int kShortening = kMaxRenames / 2;
    int length = std::max(record.current_name.length() - kShortening, 1);
    for (; times > 0; --times, ++length) {
        const Claim claim = ClaimRenamer();
        const xstring name = MakeTempName(folder, length);
        if (name.empty())
            return;
        RenameOnRecord(folder, record, name);
    }
}

void NameObfuscator::ReplaceTinyFile(int folder, queue_record& record, ByteView pattern)
{
    constexpr std::size_t kTinySize = 16;
    const Claim claim = ClaimRenamer();
    const xstring name = MakeTempName(folder, record.initial_name.length());
    if (name.empty())
        return;

    const platform::At tiny_name(folder, name.native());
    const platform::Descriptor tiny =
        Check(platform::OpenFile(tiny_name, {.access = Access::Write,
                                             .disposition = Disposition::CreateNew,
                                             .share = Share::ReadWrite,
                                             .links = Links::NoFollow,
                                             .mode = kPrivateFileMode}),
              u"Shredding engine : ", record.folder + name);
    if (!platform::Write(tiny.get(), pattern.data(), kTinySize) || !platform::Sync(tiny.get())) {
        (void)platform::RemoveFile(tiny_name);
        return;
    }
    queue_record replacing = record;
    replacing.current_name = name;
    RunJournal& journal = RunJournal::ThisRun();
    const std::optional<std::uint64_t> entry =
        record.journal_entry ? std::optional(journal.Add(replacing)) : std::nullopt;
    if (platform::Rename({folder, record.current_name.native()}, tiny_name, platform::Existing::Replace)) {
        if (entry)
            journal.Drop(*std::exchange(record.journal_entry, entry));
        record.current_name = name;
    } else {
        if (entry)
            journal.Drop(*entry);
        (void)platform::RemoveFile(tiny_name);
    }
}

bool IsNtfsVolume(const xstring& path)
{
    // The user-space driver does not say which file system it serves; the extra step harms no other.
    const auto mount = platform::MountOf(path.native());
    return mount && (mount->type.starts_with("ntfs") || mount->type == "fuseblk");
}

} // namespace velkarn
