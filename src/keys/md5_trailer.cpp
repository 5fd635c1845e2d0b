#include "keys/md5_trailer.h"

#include "base/md5.h"

namespace velkarn {

SecretBytes AppendMd5(ByteWriter contents)
{
    return contents.bytes(MD5Digest(contents.view())).take();
}

std::optional<ByteView> StripMd5(ByteView file)
{
    constexpr std::size_t kDigestSize = sizeof(md5_digest);
    if (file.size() < kDigestSize)
        return std::nullopt;
    const ByteView contents = file.first(file.size() - kDigestSize);
    if (!SameBytes(MD5Digest(contents), file.last(kDigestSize)))
        return std::nullopt;
    return contents;
}

} // namespace velkarn
