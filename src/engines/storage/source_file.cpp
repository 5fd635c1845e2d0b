#include "engines/storage/source_file.h"

#include "base/check.h"
#include "base/path.h"
#include "suite/dont_compress.h"
#include "suite/options.h"
#include "suite/velkarn_error.h"

namespace velkarn::storage {

void ThrowIfReplaced(int error, const xstring& path)
{
    // A link, a folder, a device or a FIFO where the walk found something else, or a path that now leads
    // outside the top.
    if (error == ELOOP || error == ENOTDIR || error == EXDEV || error == EISDIR || error == ENXIO)
        throw velkarn_error("STORAGE.ERR_SOURCE_CHANGED", path);
}

platform::Descriptor OpenSeenFolder(int top, const std::string& relative, const platform::FileId& seen,
                                    const xstring& path, platform::FolderUse use)
{
    auto opened = platform::OpenFolderBeneath(top, relative, use);
    if (!opened)
        ThrowIfReplaced(opened.error(), path);
    platform::Descriptor folder = Check(std::move(opened), path);
    if (Check(platform::Stat(folder.get()), path).id != seen)
        throw velkarn_error("STORAGE.ERR_SOURCE_CHANGED", path);
    return folder;
}

int SourceFolders::Open(const AddJob& job)
{
    if (job.walked_in == walked_)
        return folder_.get();
    folder_ = {};
    walked_ = {};
    const WalkedFolder& walked = *job.walked_in;
    const xstring top_path = xstring::from_native(walked.top);
    // The folder only leads to its files, so one that may be passed through but not listed serves too, as
    // it did when the file was named by its path.
    auto top = platform::EnterFolder(walked.top, platform::Links::NoFollow);
    if (!top)
        ThrowIfReplaced(top.error(), top_path);
    platform::Descriptor top_folder = Check(std::move(top), top_path);
    if (Check(platform::Stat(top_folder.get()), top_path).id != walked.top_id)
        throw velkarn_error("STORAGE.ERR_SOURCE_CHANGED", top_path);
    folder_ = walked.relative.empty()
                  ? std::move(top_folder)
                  : OpenSeenFolder(top_folder.get(), walked.relative, walked.id, ParentDir(job.source.path),
                                   platform::FolderUse::Enter);
    walked_ = job.walked_in;
    return folder_.get();
}

SourceFile::SourceFile(AddJob& job, SourceFolders& folders, std::size_t block_size)
    : source_(job.source), content_(job.node->content)
{
    const xstring& path = source_.path;
    const int folder = folders.Open(job);
    platform::FileStatus status;
    // The walk found a regular file under this name in this very folder. A device can take its place only
    // by the hand of whoever may make one, and a FIFO is opened without waiting and refused.
    auto opened = platform::OpenFile({folder, GetFileName(path).native()},
                                     {.links = platform::Links::NoFollow, .seen_regular = true}, status);
    if (!opened)
        ThrowIfReplaced(opened.error(), path);
    file_ = Check(std::move(opened), path);
    if (status.id != source_.id)
        throw velkarn_error("STORAGE.ERR_SOURCE_CHANGED", path);
    if (status.size >= kMaxFileSize)
        throw win_error(ErrorCode::FileTooLarge, path);
    NoteStatus(status, job.source);

    Node& node = *job.node;
    node.mode = static_cast<std::uint16_t>(status.mode);
    node.modified = status.modified;
    node.content = {.size = status.size};
    if (status.allocated < status.size)
        node.content.runs =
            RunsBetween(Check(platform::FindHoles(file_.get(), status.size), path), status.size,
                        format8::FileHeader::MaxRuns(block_size, node.Path().view().size()));
}

void SourceFile::ReadFrame(std::size_t index, Block& plain) const
{
    for (const platform::Extent& place : content_.PlacesOfFrame(index)) {
        const MutableBytes bytes = plain.Extend(place.size);
        if (Check(platform::ReadAt(file_.get(), bytes.data(), bytes.size(), place.offset), source_.path) !=
            bytes.size())
            throw velkarn_error("STORAGE.ERR_SOURCE_SHRANK", source_.path);
    }
}

bool SourceFile::HasChanged() const
{
    const auto now = platform::Stat(file_.get());
    return !now || now->size != source_.size || now->modified != source_.modified ||
           now->changed != source_.changed;
}

namespace {

std::u16string InLowerCase(std::u16string_view text)
{
    std::u16string lower(text);
    for (char16_t& unit : lower)
        if (unit >= u'A' && unit <= u'Z')
            unit = static_cast<char16_t>(unit - u'A' + u'a');
    return lower;
}

} // namespace

CompressionPolicy::CompressionPolicy()
    : level_(static_cast<std::uint32_t>(GetIntegerOption(IntegerOption::CompressionLevel)))
{
    for (const xstring& extension : ListDontCompressExtensions())
        stored_extensions_.insert(InLowerCase(extension.view()));
}

std::uint32_t CompressionPolicy::LevelFor(const xstring& name) const
{
    if (stored_extensions_.empty())
        return level_;
    return stored_extensions_.contains(InLowerCase(GetFileExt(name).view())) ? compression_level::kStore
                                                                             : level_;
}

} // namespace velkarn::storage
