#include "engines/storage/agent.h"

#include "engines/storage/adding.h"
#include "engines/storage/archive.h"
#include "engines/storage/items.h"
#include "engines/storage/properties.h"
#include "suite/recognition.h"
#include "suite/velkarn_error.h"
#include "suite/verification.h"

#include <system_error>
#include <thread>

namespace velkarn::storage {
namespace {

class Agent final : public IVelkarnComponent, public IStorageAgent, public IStorageInformation {
public:
    Agent(const Guid& class_id, const xstring& name) : class_id_(class_id), name_(name), properties_(class_id)
    {}

    ComponentKind GetKind() const override { return ComponentKind::StorageAgent; }
    Guid GetClassId() const override { return class_id_; }
    xstring GetName() const override { return name_; }

    std::unique_ptr<IStorageProperties> ReadProperties(const xstring& path) override
    {
        if (!IsStorageFile(path))
            return nullptr;
        const StorageFile file(path, OpenMode::ReadOnly);
        auto properties = std::make_unique<Properties>(file.layout().agent_class);
        properties->Describe(file.layout().parameters.algorithms, file.ReadComment(), false);
        return properties;
    }

    void Create(const xstring& path, const Algorithms& algorithms, const Guid& handler_class,
                const KeyCallback& key_callback, IfExists if_exists) override
    {
        RequireClosed();
        if (handler_class != class_id::kFormat8Handler && handler_class != class_id::kFormat7Handler)
            throw velkarn_error("ERR.NO_STORAGE_COMPONENT");
        properties_.Describe(CheckAlgorithms(algorithms), {}, true);
        // The key is made while the sources are walked and read: whatever needs it waits for it.
        auto keys = std::make_unique<PendingKeyring>(properties_.GetAlgorithms(), key_callback, path);
        Hold(std::make_unique<Archive>(std::make_shared<StorageFile>(
            path, class_id_, std::move(keys), if_exists, platform::kOrdinaryFileMode)));
    }

    void Open(const xstring& path, OpenMode mode, const KeyCallback& key_callback) override
    {
        RequireClosed();
        auto archive = std::make_unique<Archive>(std::make_shared<StorageFile>(path, mode));
        const StorageFile& file = archive->file();
        if (file.layout().agent_class != class_id_)
            throw velkarn_error("STORAGE.ERR_WRONG_KIND", path);
        properties_.Describe(file.layout().parameters.algorithms, archive->texts().comment, file.writable());
        archive->Unlock(key_callback);
        Hold(std::move(archive));
    }

    bool IsOpen() const override { return archive_ != nullptr; }
    void Discard() noexcept override { Hold(nullptr); }

    void Close() override
    {
        if (archive_) {
            CommitOrClose();
            Hold(nullptr);
        }
    }

    void CloseVerified(const ProgressCallback& progress) override
    {
        const auto verify = [&](const xstring& path, const ReadBackArea* read_back) {
            VerifyStorageFile(path, progress, read_back);
        };
        const xstring path = archive().file().path();
        const bool replacing = archive().file().CheckBeforeReplacing(verify);
        std::unique_ptr<Archive> closing = Hold(nullptr);
        closing->Commit();
        const std::optional<ReadBackArea> read_back = closing->file().TakeReadBack();
        closing->file().Release();
        // Freeing the tree of a large commit takes a while, so it goes on beside the verification.
        std::jthread freeing;
        try {
            freeing = std::jthread([closing = std::move(closing)]() mutable { closing.reset(); });
        } catch (const std::system_error&) {
            // Freed here, when no thread can start.
        }
        if (!replacing)
            verify(path, read_back ? &*read_back : nullptr);
    }

    void Compress() override
    {
        archive().file().RequireWritable();
        CommitOrClose();
        const std::unique_ptr<Archive> closing = Hold(nullptr);
        closing->Compact();
    }

    const IStorageProperties& GetProperties() const override { return properties_; }

    ModeWord SetModeWord(ModeWord word) override
    {
        return archive_ ? archive_->mode_word.exchange(word) : ModeWord::Normal;
    }

    std::vector<TargetNumber> GetTargets() const override
    {
        if (!archive().is_backup())
            return {0};
        std::vector<TargetNumber> targets;
        for (const auto& [target, root] : archive().catalog().roots()) {
            if (target != 0 && !(root->children.empty() && root->deleted_children.empty() && root->implied))
                targets.push_back(target);
        }
        return targets;
    }

    IEncryptedDirectory& GetRoot(TargetNumber target) override
    {
        return AsFolder(archive(), archive().Root(target));
    }

    AddReport AddBareFolders(const std::vector<ListedSource>& folders,
                             const TransferCallbacks& callbacks) override
    {
        archive().file().RequireWritable();
        return Add(archive(), archive().Root(0), folders, callbacks, Folders::Bare);
    }

    void SetComment(const xstring& comment) override { archive().ChangeTexts().comment = comment; }
    xstring GetDescription() const override { return archive().texts().description; }
    void SetDescription(const xstring& text) override { archive().ChangeTexts().description = text; }
    SecretBytes ReadDefinition() const override { return archive().texts().definition; }
    void WriteDefinition(ByteView bytes) override
    {
        archive().ChangeTexts().definition = ToSecretBytes(bytes);
    }

private:
    Archive& archive() const
    {
        if (!archive_)
            throw velkarn_error("STORAGE.ERR_NOT_OPEN");
        return *archive_;
    }

    void RequireClosed() const
    {
        if (archive_)
            throw app_error("IStorageAgent : A storage is already open.");
    }

    /// A commit that fails leaves the storage open with its changes when another attempt can still store
    /// them, and closes it otherwise; either way the file is as it was.
    void CommitOrClose()
    {
        try {
            archive_->Commit();
        } catch (...) {
            if (!archive_->file().CanCommitAgain())
                Hold(nullptr);
            throw;
        }
    }

    /// Returns the one held before.
    std::unique_ptr<Archive> Hold(std::unique_ptr<Archive> next) noexcept
    {
        properties_.Follow(next.get());
        return std::exchange(archive_, std::move(next));
    }

    Guid class_id_;
    xstring name_;
    Properties properties_;
    std::unique_ptr<Archive> archive_;
};

} // namespace

ComponentPtr CreateAgent(const Guid& class_id, const xstring& name)
{
    return std::make_unique<Agent>(class_id, name);
}

} // namespace velkarn::storage
