#include "uploaders/common/upload_source.h"

#include "base/error.h"
#include "base/file_system.h"
#include "base/path.h"

#include <utility>

namespace velkarn::uploader {

UploadSource::UploadSource(const xstring& path, Progress progress)
    : path_(path), file_(path, Access::Read, Disposition::OpenExisting, Share::Read), opened_(file_.status()),
      progress_(std::move(progress))
{}

xstring UploadSource::remote_name() const
{
    return xstring::from_native(GetFileName(path_).utf8());
}

void UploadSource::require_at_most(std::uint64_t limit) const
{
    if (size() > limit)
        throw app_error(u"File is too large.");
}

std::size_t UploadSource::read(MutableBytes buffer)
{
    const std::size_t count = std::min<std::uint64_t>(buffer.size(), size() - sent_);
    if (count == 0)
        return 0;
    file_.read(buffer.data(), count);
    sent_ += count;
    const int percent = static_cast<int>(sent_ * 100 / size());
    if (std::exchange(percent_, percent) != percent)
        progress_(percent);
    return count;
}

void UploadSource::delete_uploaded()
{
    if (sent_ != size())
        throw app_error(u"The service answered before it had the whole file, so \"%s\" was kept.", path_);
    const auto now = FindFileStatus(path_, Links::Follow);
    if (!now || now->id != opened_.id)
        return;
    if (now->size != opened_.size || now->modified != opened_.modified)
        throw app_error(u"\"%s\" changed while it was being uploaded, so it was kept.", path_);
    xfile::delete_file(path_);
}

} // namespace velkarn::uploader
