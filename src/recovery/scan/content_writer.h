#pragma once

#include "base/md5.h"
#include "engines/storage/destination.h"
#include "suite/format8.h"

namespace velkarn::recovery {

/// Takes a file's decompressed contents, hashes them and writes them: run by run, for a file with holes.
class ContentWriter final : public IDataSink {
public:
    ContentWriter(const format8::FileHeader& header, const storage::OutputFile& output,
                  const std::function<bool()>& cancelled)
        : header_(header), output_(output), cancelled_(cancelled)
    {}

    void Write(ByteView bytes) override;

    /// Whether what has been written is what the header describes.
    bool intact() const { return MD5Verify(digest_, header_.content_digest); }

private:
    void WriteRuns(ByteView bytes);

    const format8::FileHeader& header_;
    const storage::OutputFile& output_;
    const std::function<bool()>& cancelled_;
    md5_context digest_;
    std::size_t run_ = 0;
    std::uint64_t written_ = 0; ///< Of the file, or of its current run.
};

} // namespace velkarn::recovery
