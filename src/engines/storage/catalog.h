#pragma once

#include "base/item_names.h"
#include "components/storage_agent.h"
#include "engines/storage/content.h"

#include <atomic>
#include <map>

namespace velkarn::storage {

/// Everything that walks the tree recurses, so its depth is bounded.
inline constexpr std::size_t kMaxDepth = 1024;

/// The numbers are stored.
enum class NodeKind : std::uint8_t { Folder, File, Link };

struct Node;

/// The entries of the folders' maps lie side by side in blocks of huge pages too, for the same reason as the
/// nodes. Others come from the ordinary heap.
void* TakeChildEntry(std::size_t size);
void GiveChildEntry(void* entry, std::size_t size) noexcept;

template <class T>
struct ChildEntryAllocator {
    using value_type = T;

    ChildEntryAllocator() = default;
    template <class U>
    ChildEntryAllocator(const ChildEntryAllocator<U>&) noexcept
    {}

    T* allocate(std::size_t count) { return static_cast<T*>(TakeChildEntry(count * sizeof(T))); }
    void deallocate(T* entry, std::size_t count) noexcept { GiveChildEntry(entry, count * sizeof(T)); }
    template <class U>
    bool operator==(const ChildEntryAllocator<U>&) const noexcept
    {
        return true;
    }
};

using ChildMap = std::map<std::u16string_view, Node*, std::less<std::u16string_view>,
                          ChildEntryAllocator<std::pair<const std::u16string_view, Node*>>>;

/// A folder, file or link. A file's content never changes; replacing it makes a new node.
struct Node {
    NodeKind kind = NodeKind::Folder;
    std::atomic<bool> deleted = false;
    /// A folder of a backup that only leads to sources, and was not backed up itself.
    bool implied = false;
    bool dirty = false; ///< Belongs into the next directory.
    /// A file stored within its file system's time step of the run's start: a later write may have kept its
    /// time, so the next add reads it again.
    bool time_unsettled = false;
    std::uint16_t mode = platform::kPrivateFolderMode;
    std::uint32_t number = 0;
    TargetNumber target = 0; ///< Of a root.
    Node* parent = nullptr;
    platform::Timestamp modified;
    xstring name;
    xstring description;
    xstring keywords;
    xstring link_target;
    Content content;
    std::unique_ptr<Content> thumbnails;

    ChildMap children; ///< Keyed by their own names.
    std::vector<Node*> deleted_children;
    std::unique_ptr<IEncryptedItem> item; ///< What callers see; made on first use.

    /// A directory of many files makes as many nodes at once, and freshly mapped memory would fault in every
    /// few of them: they lie side by side in blocks of huge pages, which stay while any node lives.
    static void* operator new(std::size_t size);
    static void operator delete(void* node, std::size_t size) noexcept;

    bool is_folder() const { return kind == NodeKind::Folder; }
    /// Never a deleted one.
    Node* Find(std::u16string_view child_name) const;
    /// 0 for a root.
    std::size_t Depth() const;
    /// The names from the root down, joined by "/". A backup's roots have names; a container's has none.
    xstring Path() const;
    bool IsWithin(const Node& folder) const;
};

/// The tree of a container or backup. Nodes keep their addresses and their numbers for as long as it lives.
class Catalog {
public:
    const std::vector<std::unique_ptr<Node>>& nodes() const { return nodes_; }
    const std::map<TargetNumber, Node*>& roots() const { return roots_; }
    bool modified() const { return modified_; }

    /// A new root alone is no modification.
    Node& AddRoot(TargetNumber target, const xstring& name);
    /// Puts the node into its parent, where whatever had its name becomes deleted.
    Node& Attach(std::unique_ptr<Node> node);
    void Delete(Node& node);
    /// Also renames. Throws, changing nothing, when the node cannot go there.
    void Move(Node& node, Node& folder, const xstring& name);
    /// After a change to the node's own fields.
    void Touch(Node& node);

    /// The directory of the next segment: the nodes that are new or have changed.
    SecretBytes EncodeChanges() const;

private:
    friend class CatalogLoader;

    Node& Adopt(std::unique_ptr<Node> node);
    void FlagDeleted(Node& node);

    std::vector<std::unique_ptr<Node>> nodes_;
    std::map<TargetNumber, Node*> roots_;
    bool modified_ = false;
};

/// Builds a catalog from the directories of a file. It trusts nothing in them.
class CatalogLoader {
public:
    explicit CatalogLoader(std::size_t block_size) : block_size_(block_size) {}

    void Apply(ByteView directory);
    Catalog Finish();

private:
    std::size_t block_size_;
    Catalog catalog_;
    std::vector<std::uint32_t> parents_;
};

void RequireValidName(const xstring& name);
/// Throws when something that deep would be too deep.
void RequireDepth(std::size_t depth, const xstring& name);

} // namespace velkarn::storage
