#pragma once

#include "engines/storage/keyring.h"

namespace velkarn::storage {

/// What a segment's agent data holds. That of the last segment which has any is in force.
struct AgentData {
    xstring comment; ///< In the clear.
    SecretBytes secret;
};

struct PlacedSegment : format8::Segment {
    std::uint64_t start = 0; ///< Of its head or record.
};

/// The segments of a file, as far as they can be read without the key.
struct Layout {
    Guid agent_class;
    format8::ParameterRecord parameters;
    std::vector<PlacedSegment> segments;

    /// Just past the last directory trailer; 0 for a file that has not been committed.
    std::uint64_t end() const;
    std::uint64_t next_segment_start() const;
    std::uint64_t next_data_offset() const;
};

/// Reads the committed segments of one file; `path` is for messages.
class LayoutReader {
public:
    LayoutReader(int file, const xstring& path);

    const Layout& layout() const { return layout_; }
    /// Not proved by a tag.
    xstring ReadComment() const;
    /// Checks every tag, and hands over the directories in order.
    AgentData ReadContents(const Keyring& keys, const std::function<void(ByteView)>& on_directory) const;

private:
    Bytes Read(std::uint64_t offset, std::uint64_t size) const;
    void ReadHead();
    bool ReadRecord();
    void AddSegment(const format8::Segment& segment);
    [[noreturn]] void Fail(const char* message_key = "ERR.CORRUPTED_CONTAINER") const;
    std::uint64_t FileSize() const;

    int file_;
    xstring path_;
    Layout layout_;
};

Bytes EncodeAgentData(const Keyring& keys, const AgentData& data);
Bytes AgentDataTag(const Keyring& keys, const PlacedSegment& segment, ByteView agent_data);
/// Binds a directory to the head, to its place, and to every segment before it.
Bytes DirectoryTag(const Keyring& keys, const Guid& agent_class, const PlacedSegment* previous,
                   const PlacedSegment& segment, ByteView directory);

} // namespace velkarn::storage
