#pragma once

#include "components/storage_items.h"
#include "engines/storage/codec.h"
#include "engines/storage/storage_file.h"

namespace velkarn::storage {

/// Reads and decrypts the frames of one file, in order. The tag is checked before the last one is handed out,
/// so nothing that came before can be trusted until then.
class FrameReader {
public:
    /// Has the codec's cipher and tag to itself until the last frame.
    FrameReader(const StorageFile& file, const Content& content, Codec& codec);

    /// Replaces what `frame` holds by the next frame, still compressed.
    void Next(Block& frame);

private:
    void Decrypt(std::uint64_t count);
    void Finish();

    const StorageFile& file_;
    const Content& content_;
    Codec& codec_;
    std::size_t next_frame_ = 0;
    std::uint64_t position_ = 0;
    bool finished_ = false;
    Block* output_ = nullptr;
    FunctionSink sink_;
    SecretBytes carried_; ///< The start of the next frame.
};

/// Contents of one frame, checked; they lie in `codec.plain`.
ByteView ReadSmallContent(const StorageFile& file, const Content& content, Codec& codec);
/// The same, from ciphertext that has been read already.
ByteView DecodeSmallContent(const Content& content, ByteView ciphertext, Codec& codec);

/// Goes through the ciphertext and throws in the end if it fails its tag.
void CheckContent(const StorageFile& file, const Content& content, Codec& codec,
                  const std::function<void(ByteView)>& on_ciphertext = {});

std::unique_ptr<IFileReader> CreateFileReader(const std::shared_ptr<const StorageFile>& file,
                                              const Content& content);

} // namespace velkarn::storage
