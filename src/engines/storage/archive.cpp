#include "engines/storage/archive.h"

#include "base/byte_io.h"
#include "base/path.h"
#include "base/targets.h"
#include "engines/storage/compaction.h"
#include "suite/velkarn_error.h"

namespace velkarn::storage {
namespace {

/// What a target is called as a folder: in file headers, and when a backup is restored elsewhere.
xstring TargetFolderName(TargetNumber number)
{
    const auto target = static_cast<TARGETS>(number);
    if (target == TARGETS::FileSystem)
        return u"File System";
    const xstring folder = GetTargetPath(target);
    const xstring name = folder.empty() ? GetTargetText(target) : GetFileName(WithoutTrailingSlash(folder));
    return IsValidName(name) ? name : Format(u"Target %u", number);
}

} // namespace

Archive::Archive(std::shared_ptr<StorageFile> file) : file_(std::move(file)), texts_changed_(file_->is_new())
{
    texts_.comment = file_->ReadComment();
}

void Archive::Unlock(const KeyCallback& key_callback)
{
    CatalogLoader loader(file_->layout().parameters.algorithms.cipher.block_size);
    const AgentData data = file_->Unlock(key_callback, [&](ByteView directory) { loader.Apply(directory); });
    catalog_ = loader.Finish();

    ByteReader in(data.secret, [] { throw velkarn_error("ERR.AGENT_DATA_CORRUPTED"); });
    texts_.comment = data.comment;
    texts_.description = in.utf16(in.u32());
    texts_.definition = ToSecretBytes(in.bytes(in.u32()));
}

void Archive::Commit()
{
    if (texts_changed_ || catalog_.modified()) {
        const AgentData data = EncodeTexts();
        file_->Commit(texts_changed_ ? &data : nullptr, catalog_.EncodeChanges());
    }
    for (const auto& node : catalog_.nodes())
        receipt_->kept.push_back(!node->deleted);
}

void Archive::Compact()
{
    const std::unique_ptr<StorageFile> successor = file_->CreateSuccessor();
    const AgentData data = EncodeTexts();
    successor->Commit(&data, CopyLiveItems(catalog_, *file_, *successor).EncodeChanges());
}

Node& Archive::Root(TargetNumber target)
{
    if (const auto found = catalog_.roots().find(target); found != catalog_.roots().end())
        return *found->second;
    if (target != 0 && !is_backup())
        throw app_error("IStorageAgent::GetRoot : A container has no target %u.", target);
    return catalog_.AddRoot(target, target == 0 ? xstring() : TargetFolderName(target));
}

void Archive::RequireChangeable(const Node& node) const
{
    file_->RequireWritable();
    if (node.deleted)
        throw velkarn_error("STORAGE.ERR_ITEM_DELETED", node.name);
}

void Archive::RequireReadable(const Node& node) const
{
    if (!file_->keys().permits(key_rights::kDecrypt))
        throw velkarn_error("ERR.KEY_RIGHTS");
    if (node.deleted && mode_word != ModeWord::ReadDeleted)
        throw velkarn_error("STORAGE.ERR_ITEM_DELETED", node.name);
}

Archive::Texts& Archive::ChangeTexts()
{
    file_->RequireWritable();
    texts_changed_ = true;
    return texts_;
}

AgentData Archive::EncodeTexts() const
{
    ByteWriter out;
    out.i32(texts_.description.length()).utf16(texts_.description);
    out.u32(static_cast<std::uint32_t>(texts_.definition.size())).bytes(texts_.definition);
    return {texts_.comment, out.take()};
}

} // namespace velkarn::storage
