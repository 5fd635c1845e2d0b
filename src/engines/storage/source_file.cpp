#include "engines/storage/source_file.h"

#include "base/check.h"
#include "base/path.h"
#include "suite/dont_compress.h"
#include "suite/options.h"
#include "suite/velkarn_error.h"

namespace velkarn::storage {

SourceFile::SourceFile(AddJob& job, std::size_t block_size) : source_(job.source), content_(job.node->content)
{
    const xstring& path = source_.path;
    platform::FileStatus status;
    // The walk that planned the job found a regular file there.
    file_ = Check(
        platform::OpenFile(path.native(), {.links = platform::Links::NoFollow, .seen_regular = true}, status),
        path);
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
    plain.Cut(0);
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
