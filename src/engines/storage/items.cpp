#include "engines/storage/items.h"

#include "base/byte_io.h"
#include "engines/storage/adding.h"
#include "engines/storage/content_reader.h"
#include "engines/storage/extraction.h"
#include "suite/velkarn_error.h"

#include <ctime>

namespace velkarn::storage {
namespace {

struct NodeView {
    Archive& archive;
    Node& node;
};

template <class Interface>
class Item : public Interface, public NodeView {
public:
    explicit Item(const NodeView& view) : NodeView(view) {}

    IEncryptedDirectory* GetDirectory() const override
    {
        return node.parent ? &AsFolder(archive, *node.parent) : nullptr;
    }
    xstring GetName() const override { return node.name; }
    std::optional<platform::Timestamp> GetTime() const override
    {
        return node.parent ? std::optional(node.modified) : std::nullopt;
    }
    xstring GetDescription() const override { return node.description; }
    void SetDescription(const xstring& description) override { Change().description = description; }

    void Rename(const xstring& name) override
    {
        archive.RequireChangeable(node);
        if (!node.parent)
            throw app_error("IEncryptedItem::Rename : A root cannot be renamed.");
        archive.catalog().Move(node, *node.parent, name);
    }

    std::uint64_t GetAttributes() const override
    {
        using namespace item_attribute;
        return node.mode | (node.is_folder() ? kFolder : 0) | (node.kind == NodeKind::Link ? kLink : 0) |
               (node.description.empty() ? 0 : kHasDescription) | (node.keywords.empty() ? 0 : kHasKeywords) |
               (node.thumbnails ? kHasThumbnails : 0) | (node.time_unsettled ? kTimeUnsettled : 0) |
               (node.deleted ? kDeleted : 0);
    }

protected:
    Node& Change()
    {
        archive.RequireChangeable(node);
        archive.catalog().Touch(node);
        return node;
    }
};

class File final : public Item<IEncryptedFile> {
public:
    using Item::Item;

    std::uint64_t GetSize() const override { return node.content.size; }
    xstring GetLinkTarget() const override { return node.link_target; }
    xstring GetKeywords() const override { return node.keywords; }
    void SetKeywords(const xstring& keywords) override { Change().keywords = keywords; }

    std::unique_ptr<IFileReader> OpenReader() const override
    {
        archive.RequireReadable(node);
        return CreateFileReader(archive.shared_file(), node.content);
    }

    Thumbnails GetThumbnails() const override
    {
        Thumbnails thumbnails;
        if (node.thumbnails && archive.file().keys().permits(key_rights::kDecrypt)) {
            Codec codec(archive.file().keys());
            ByteReader in(ReadSmallContent(archive.file(), *node.thumbnails, codec), ThrowDamagedContent);
            for (SecretBytes& image : thumbnails)
                image = ToSecretBytes(in.bytes(in.u32()));
        }
        return thumbnails;
    }

    void SetThumbnails(const Thumbnails& thumbnails) override
    {
        archive.RequireChangeable(node);
        std::unique_ptr<Content> stored = thumbnails == Thumbnails() ? nullptr : Store(thumbnails);
        Change().thumbnails = std::move(stored);
    }

private:
    std::unique_ptr<Content> Store(const Thumbnails& thumbnails)
    {
        ByteWriter out;
        for (const SecretBytes& image : thumbnails)
            out.u32(static_cast<std::uint32_t>(image.size())).bytes(image);
        if (out.size() > kFrameSize)
            throw app_error("IEncryptedFile::SetThumbnails : The images are too large.");

        auto content = std::make_unique<Content>();
        content->size = out.size();
        const auto block = std::make_shared<Block>();
        Codec(archive.file().keys()).EncodeSmall(out.view(), compression_level::kStore, *content, *block);

        SegmentWriter& writer = archive.file().writer();
        const SegmentWriter::Checkpoint checkpoint = writer.Mark();
        try {
            content->offset = writer.Append(block);
            writer.Flush();
        } catch (...) {
            writer.Rewind(checkpoint);
            throw;
        }
        return content;
    }
};

template <class View>
View& ViewOf(Archive& archive, Node& node)
{
    if (!node.item)
        node.item = std::make_unique<View>(NodeView{archive, node});
    return static_cast<View&>(*node.item);
}

class Folder final : public Item<IEncryptedDirectory> {
public:
    using Item::Item;

    std::vector<IEncryptedDirectory*> GetDirectories() const override
    {
        return List<IEncryptedDirectory, Folder>();
    }
    std::vector<IEncryptedFile*> GetFiles() const override { return List<IEncryptedFile, File>(); }

    IEncryptedDirectory* GetSubdirectory(const xstring& path, IfMissing if_missing) override
    {
        Node* folder = &node;
        for (const xstring& name : path.split(u"/")) {
            Node* child = folder->Find(name);
            if (child && child->is_folder())
                folder = child;
            else if (if_missing == IfMissing::Null)
                return nullptr;
            else if (child)
                throw velkarn_error("STORAGE.ERR_NAME_TAKEN", name);
            else
                folder = &CreateFolder(*folder, name);
        }
        return &AsFolder(archive, *folder);
    }

    IEncryptedFile* FindFile(const xstring& name) const override
    {
        Node* child = node.Find(name);
        return child && !child->is_folder() ? &ViewOf<File>(archive, *child) : nullptr;
    }

    void MoveItem(const xstring& name, IEncryptedDirectory& destination, const xstring& new_name) override
    {
        Node& folder = NodeOf(destination);
        RequireTakesItems(folder);
        archive.catalog().Move(Child(name), folder, new_name.empty() ? name : new_name);
    }

    void DeleteItem(const xstring& name, Contents contents) override
    {
        archive.RequireChangeable(node);
        Node& child = Child(name);
        if (contents == Contents::MustBeEmpty && !child.children.empty())
            throw win_error(ErrorCode::DirNotEmpty, name);
        archive.catalog().Delete(child);
    }

    AddReport RunAdd(const std::vector<xstring>& paths, const TransferCallbacks& callbacks) override
    {
        archive.RequireChangeable(node);
        return Add(archive, node, paths, callbacks);
    }

    AddReport RunAddListed(const std::vector<ListedSource>& sources,
                           const TransferCallbacks& callbacks) override
    {
        archive.RequireChangeable(node);
        return Add(archive, node, sources, callbacks);
    }

    ExtractReport RunExtract(const std::vector<const IEncryptedItem*>& items, const xstring& folder,
                             const TransferCallbacks& callbacks) override
    {
        std::vector<const Node*> nodes;
        for (const IEncryptedItem* item : items) {
            nodes.push_back(&NodeOf(*item));
            archive.RequireReadable(*nodes.back());
        }
        return Extract(archive.file(), PlanItems(node, nodes, folder), callbacks, Durability::Cached);
    }

    ExtractReport ExtractAll(const xstring& folder, const TransferCallbacks& callbacks,
                             Durability durability) override
    {
        archive.RequireReadable(node);
        return Extract(archive.file(), PlanEverything(archive, node, folder), callbacks, durability);
    }

private:
    template <class Interface, class View>
    std::vector<Interface*> List() const
    {
        std::vector<Interface*> items;
        const auto add = [&](Node& child) {
            if (child.is_folder() == std::is_same_v<View, Folder>)
                items.push_back(&ViewOf<View>(archive, child));
        };
        for (const auto& [name, child] : node.children)
            add(*child);
        if (archive.mode_word != ModeWord::Normal) {
            for (Node* child : node.deleted_children)
                add(*child);
        }
        return items;
    }

    Node& Child(const xstring& name) const
    {
        Node* child = node.Find(name);
        if (!child)
            throw velkarn_error("STORAGE.ERR_NO_SUCH_ITEM", name);
        return *child;
    }

    Node& NodeOf(const IEncryptedItem& item) const
    {
        const auto* view = dynamic_cast<const NodeView*>(&item);
        if (!view || &view->archive != &archive)
            throw app_error("IEncryptedDirectory : The item belongs to another storage.");
        return view->node;
    }

    void RequireTakesItems(const Node& folder) const
    {
        archive.RequireChangeable(folder);
        if (archive.IsAllTargets(folder))
            throw app_error("IEncryptedDirectory : In a backup every item belongs to a target.");
    }

    Node& CreateFolder(Node& parent, const xstring& name)
    {
        RequireTakesItems(parent);
        RequireValidName(name);
        RequireDepth(parent.Depth() + 1, name);
        auto folder = std::make_unique<Node>();
        folder->parent = &parent;
        folder->name = name;
        folder->implied = archive.is_backup();
        folder->modified.seconds = std::time(nullptr);
        return archive.catalog().Attach(std::move(folder));
    }
};

} // namespace

IEncryptedDirectory& AsFolder(Archive& archive, Node& node)
{
    return ViewOf<Folder>(archive, node);
}

} // namespace velkarn::storage
