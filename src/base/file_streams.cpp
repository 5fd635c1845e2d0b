#include "base/file_streams.h"

#include "base/check.h"
#include "platform/file_io.h"

namespace dori {
namespace {

platform::Descriptor OpenForAttributes(const xstring& path)
{
    auto opened = platform::OpenFile(path.native(), {.access = platform::Access::Attributes});
    if (opened.error() == EISDIR)
        opened = platform::OpenFolder(path.native(), platform::Links::Follow);
    return Check(std::move(opened), path);
}

} // namespace

bool VolumeHasStreams(const xstring& path)
{
    return platform::SupportsUserAttributes(path.native());
}

std::vector<xstring> ListStreams(const xstring& path)
{
    return ListStreamsOfHandle(OpenForAttributes(path).get());
}

std::vector<xstring> ListStreamsOfHandle(int descriptor)
{
    std::vector<xstring> names;
    for (const std::string& name : Check(platform::ListUserAttributes(descriptor), {}))
        names.push_back(xstring::from_native(name));
    return names;
}

void RemoveStream(const xstring& path, const xstring& name)
{
    Check(platform::RemoveUserAttribute(OpenForAttributes(path).get(), name.native()), path);
}

} // namespace dori
