#include "engines/storage/properties.h"

#include "engines/storage/archive.h"

namespace velkarn::storage {
namespace {

using namespace storage_attribute;

xstring SchemeName(const std::vector<xstring>& schemes, std::uint32_t number)
{
    return number >= 1 && number <= schemes.size() ? schemes[number - 1] : xstring();
}

std::uint64_t SpaceOf(const Node& node)
{
    return node.content.stored_size + node.content.header_size +
           (node.thumbnails ? node.thumbnails->stored_size : 0);
}

} // namespace

bool HoldsFiles(const Guid& agent_class)
{
    return agent_class == class_id::kContainerAgent || agent_class == class_id::kBackupAgent;
}

std::uint32_t CapabilityWord(const StorageFile* file)
{
    std::uint32_t word = kYubikeys | kProtectedKeys | kStatistics | kDeletedItems;
    if (!file || file->writable())
        word |= kWritable | kCompress;
    if (!file || file->keys().permits(key_rights::kDecrypt))
        word |= kCanDecrypt;
    return word;
}

void Properties::Describe(const Algorithms& algorithms, const xstring& comment, bool writable)
{
    algorithms_ = algorithms;
    comment_ = comment;
    writable_ = writable;
}

std::uint64_t Properties::GetAttributes() const
{
    std::uint64_t word = CapabilityWord(archive_ ? &archive_->file() : nullptr);
    if (!writable_)
        word &= ~(kWritable | kCompress);
    if (agent_class_ == class_id::kBackupAgent)
        word |= kBackup;
    return word | kDescriptions | kKeywords | kThumbnails | kComment | kStorageDescription | kContentCounts;
}

AlgorithmNames Properties::GetAlgorithmNames() const
{
    AlgorithmNames names;
    if (const ComponentPtr cipher = CreateComponent(algorithms_.cipher.class_id, ComponentKind::Cipher)) {
        names.cipher = cipher->GetName();
        names.cipher_scheme =
            SchemeName(cipher->As<ICipherParameters>().GetDescription().schemes, algorithms_.cipher.scheme);
    }
    if (const ComponentPtr compressor =
            CreateComponent(algorithms_.compressor.class_id, ComponentKind::Compressor)) {
        names.compressor = compressor->GetName();
        names.compressor_scheme = SchemeName(compressor->As<ICompressorParameters>().GetDescription().schemes,
                                             algorithms_.compressor.scheme);
    }
    return names;
}

Guid Properties::GetKeyIdentifier() const
{
    return archive_ ? IndexedKeyIdent(archive_->file().keys().kind()) : Guid();
}

xstring Properties::GetComment() const
{
    return archive_ ? archive_->texts().comment : comment_;
}

ContentCounts Properties::GetContentCounts() const
{
    ContentCounts counts;
    if (!archive_)
        return counts;
    for (const auto& node : archive_->catalog().nodes()) {
        if (node->deleted) {
            ++(node->is_folder() ? counts.deleted_folders : counts.deleted_files);
        } else if (node->parent) {
            ++(node->is_folder() ? counts.folders : counts.files);
            counts.thumbnails += node->thumbnails != nullptr;
            counts.descriptions += !node->description.empty();
            counts.keywords += !node->keywords.empty();
        }
    }
    return counts;
}

SpaceStatistics Properties::GetSpaceStatistics() const
{
    if (!archive_)
        return {};
    const Layout& layout = archive_->file().layout();
    std::uint64_t used = format8::Head::EncodedSize(layout.parameters) + layout.parameters.EncodedSize();
    for (const PlacedSegment& segment : layout.segments)
        used += segment.agent_data_size + segment.directory_size;
    for (const auto& node : archive_->catalog().nodes())
        used += node->deleted ? 0 : SpaceOf(*node);

    const std::uint64_t total = archive_->file().size();
    used = std::min(used, total);
    return {static_cast<std::uint32_t>(std::max<std::size_t>(layout.segments.size(), 1)), used, total - used};
}

} // namespace velkarn::storage
