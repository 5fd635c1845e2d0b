#include "engines/storage/object_store.h"

#include "base/byte_io.h"
#include "components/encrypted_storage.h"
#include "engines/storage/properties.h"
#include "engines/storage/storage_file.h"
#include "platform/random.h"
#include "suite/velkarn_error.h"

#include <deque>
#include <map>

namespace velkarn::storage {
namespace {

class Object;

struct Tree {
    std::unique_ptr<StorageFile> file;
    std::deque<Object> objects; ///< The root comes first. Deleted ones stay, out of reach, until the close.
    bool modified = false;

    void NoteChange()
    {
        file->RequireWritable();
        modified = true;
    }
};

[[noreturn]] void ThrowCorrupted()
{
    throw velkarn_error("ERR.DIRECTORY_CORRUPTED");
}

Guid NewId()
{
    Guid id;
    platform::FillRandom(id.bytes.data(), id.bytes.size());
    return id;
}

class Object final : public IStorageObject {
public:
    Object(Tree& tree, const Guid& id) : tree_(tree), id_(id) {}

    Guid GetId() const override { return id_; }
    SecretBytes ReadAttributes() const override { return attributes_; }
    std::vector<Guid> ListChildren() const override { return order_; }

    void WriteAttributes(ByteView attributes) override
    {
        tree_.NoteChange();
        attributes_ = ToSecretBytes(attributes);
    }

    IStorageObject& CreateChild() override
    {
        tree_.NoteChange();
        return Adopt(tree_.objects.emplace_back(tree_, NewId()));
    }

    IStorageObject* OpenChild(const Guid& id) override
    {
        const auto found = children_.find(id);
        return found == children_.end() ? nullptr : found->second;
    }

    void DeleteChild(const Guid& id) override
    {
        if (!children_.contains(id))
            throw velkarn_error("STORAGE.ERR_NO_SUCH_ITEM", id.text());
        tree_.NoteChange();
        children_.erase(id);
        std::erase(order_, id);
    }

    /// Level by level, so that neither this nor Decode recurses.
    static SecretBytes Encode(const Object& root)
    {
        ByteWriter out;
        for (std::deque<const Object*> queue{&root}; !queue.empty(); queue.pop_front()) {
            const Object& object = *queue.front();
            out.u32(static_cast<std::uint32_t>(object.attributes_.size())).bytes(object.attributes_);
            out.u32(static_cast<std::uint32_t>(object.order_.size()));
            for (const Guid& id : object.order_) {
                out.guid(id);
                queue.push_back(object.children_.at(id));
            }
        }
        return out.take();
    }

    static void Decode(ByteView bytes, Tree& tree)
    {
        ByteReader in(bytes, ThrowCorrupted);
        tree.objects.clear();
        tree.objects.emplace_back(tree, Guid());
        for (std::size_t i = 0; i < tree.objects.size(); ++i) {
            Object& object = tree.objects[i];
            object.attributes_ = ToSecretBytes(in.bytes(in.u32()));
            for (std::uint32_t left = in.u32(); left > 0; --left)
                object.Adopt(tree.objects.emplace_back(tree, in.guid()));
        }
        if (!in.at_end())
            in.fail();
    }

private:
    Object& Adopt(Object& child)
    {
        if (!children_.emplace(child.id_, &child).second)
            ThrowCorrupted();
        order_.push_back(child.id_);
        return child;
    }

    Tree& tree_;
    Guid id_;
    SecretBytes attributes_;
    std::vector<Guid> order_;
    std::map<Guid, Object*> children_;
};

class ObjectStore final : public IVelkarnComponent, public IEncryptedStorage {
public:
    ObjectStore(const Guid& class_id, const xstring& name) : class_id_(class_id), name_(name) {}

    ComponentKind GetKind() const override { return ComponentKind::StorageHandler; }
    Guid GetClassId() const override { return class_id_; }
    xstring GetName() const override { return name_; }

    std::uint32_t GetCapabilities() const override
    {
        return CapabilityWord(tree_ ? tree_->file.get() : nullptr);
    }
    IStorageObject* GetRootObject() override { return tree_ ? &tree_->objects.front() : nullptr; }
    void Rollback() noexcept override { tree_.reset(); }

    void Create(const xstring& path, const Algorithms& algorithms, const Guid& content_kind,
                const KeyCallback& key_callback, IfExists if_exists) override
    {
        RequireClosed();
        Keyring keys = Keyring::Create(CheckAlgorithms(algorithms), key_callback, path);
        auto tree = std::make_unique<Tree>();
        tree->file = std::make_unique<StorageFile>(path, content_kind, std::move(keys), if_exists,
                                                   platform::kPrivateFileMode);
        tree->file->Commit(nullptr, Object::Encode(tree->objects.emplace_back(*tree, Guid())));
        tree_ = std::move(tree);
    }

    void Open(const xstring& path, OpenMode mode, const KeyCallback& key_callback) override
    {
        RequireClosed();
        auto tree = std::make_unique<Tree>();
        tree->file = std::make_unique<StorageFile>(path, mode);
        if (HoldsFiles(tree->file->layout().agent_class))
            throw velkarn_error("STORAGE.ERR_WRONG_KIND", path);
        tree->file->Unlock(key_callback, [&](ByteView directory) { Object::Decode(directory, *tree); });
        tree_ = std::move(tree);
    }

    void Close() override
    {
        if (tree_ && tree_->modified)
            tree_->file->CreateSuccessor()->Commit(nullptr, Object::Encode(tree_->objects.front()));
        tree_.reset();
    }

private:
    void RequireClosed() const
    {
        if (tree_)
            throw app_error("IEncryptedStorage : A storage is already open.");
    }

    Guid class_id_;
    xstring name_;
    std::unique_ptr<Tree> tree_;
};

} // namespace

ComponentPtr CreateObjectStore(const Guid& class_id, const xstring& name)
{
    return std::make_unique<ObjectStore>(class_id, name);
}

} // namespace velkarn::storage
