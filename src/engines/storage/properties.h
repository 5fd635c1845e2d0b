#pragma once

#include "components/storage_properties.h"

namespace velkarn::storage {

class Archive;
class StorageFile;

/// Whether the class in the agent's place is that of a container or a backup.
bool HoldsFiles(const Guid& agent_class);

/// The low half of the attribute word; without a file, all that the engine can do.
std::uint32_t CapabilityWord(const StorageFile* file);

/// A storage's properties at any stage: nothing open, waiting for its key, or open.
class Properties final : public IStorageProperties {
public:
    explicit Properties(const Guid& agent_class) : agent_class_(agent_class) {}

    /// What is known without the key.
    void Describe(const Algorithms& algorithms, const xstring& comment, bool writable);
    /// Null when the storage closes.
    void Follow(const Archive* archive) { archive_ = archive; }

    std::uint64_t GetAttributes() const override;
    Algorithms GetAlgorithms() const override { return algorithms_; }
    AlgorithmNames GetAlgorithmNames() const override;
    Guid GetKeyIdentifier() const override;
    xstring GetComment() const override;
    ContentCounts GetContentCounts() const override;
    SpaceStatistics GetSpaceStatistics() const override;

private:
    Guid agent_class_;
    Algorithms algorithms_;
    xstring comment_;
    bool writable_ = true;
    const Archive* archive_ = nullptr;
};

} // namespace velkarn::storage
