#include "keys/md5_trailer.h"

#include "base/md5.h"

namespace velkarn {

SecretBytes AppendMd5(ByteWriter contents)
{
    return contents.bytes(MD5Digest(contents.view())).take();
}

std::optional<ByteView> StripMd5(ByteView file)
{
    if (!EndsWithItsDigest(file))
        return std::nullopt;
    return file.first(file.size() - sizeof(md5_digest));
}

} // namespace velkarn
