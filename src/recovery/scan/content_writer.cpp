#include "recovery/scan/content_writer.h"

#include "base/error.h"

#include <algorithm>

namespace velkarn::recovery {

void ContentWriter::Write(ByteView bytes)
{
    // A few stored bytes can expand to gigabytes.
    if (cancelled_())
        throw user_abort();
    MD5Update(digest_, bytes);
    if (header_.sparse_size)
        return WriteRuns(bytes);
    output_.WriteAt(written_, bytes);
    written_ += bytes.size();
}

void ContentWriter::WriteRuns(ByteView bytes)
{
    while (!bytes.empty()) {
        if (run_ == header_.runs.size())
            throw app_error(u"The file has more data than its runs can take.");
        const platform::Extent& run = header_.runs[run_];
        if (run.offset + run.size > *header_.sparse_size)
            throw app_error(u"A run lies beyond the end of its file.");
        const std::size_t count = std::min<std::uint64_t>(bytes.size(), run.size - written_);
        output_.WriteSparseAt(run.offset + written_, bytes.first(count));
        bytes = bytes.subspan(count);
        written_ += count;
        if (written_ == run.size) {
            ++run_;
            written_ = 0;
        }
    }
}

} // namespace velkarn::recovery
