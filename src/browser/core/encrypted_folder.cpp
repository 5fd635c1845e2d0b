#include "browser/core/encrypted_folder.h"

#include "base/path.h"
#include "browser/core/browser_doc.h"
#include "suite/target_names.h"

#include <unordered_map>

namespace velkarn::browser {
namespace {

template <class Object>
using ByEngineItem = std::unordered_map<const IEncryptedItem*, std::unique_ptr<Object>>;

template <class Object>
ByEngineItem<Object> TakeAll(std::vector<std::unique_ptr<Object>>& objects)
{
    ByEngineItem<Object> taken(objects.size());
    for (std::unique_ptr<Object>& object : objects) {
        const IEncryptedItem* item = &object->engine_item();
        taken.emplace(item, std::move(object));
    }
    objects.clear();
    return taken;
}

void Add(ItemCounts& sum, const ItemCounts& more)
{
    sum.folders += more.folders;
    sum.files += more.files;
    sum.size += more.size;
}

} // namespace

ItemCounts CountItems(const Objects& objects)
{
    ItemCounts counts;
    for (const CEncryptedObject* object : objects) {
        const CEncryptedFolder* folder = object->AsFolder();
        Add(counts, folder ? folder->CountItems() : ItemCounts{0, 1, object->GetSize()});
    }
    return counts;
}

CEncryptedFolder::CEncryptedFolder(ObjectKind kind, CEncryptedFolder* parent, CBrowserDoc& document,
                                   IEncryptedDirectory& directory)
    : CEncryptedObject(kind, parent, document, directory)
{
    RetiredObjects none;
    Refresh(none);
}

CEncryptedFolder::~CEncryptedFolder() = default;

IEncryptedDirectory& CEncryptedFolder::engine_directory() const
{
    return static_cast<IEncryptedDirectory&>(engine_item());
}

Objects CEncryptedFolder::Children() const
{
    Objects children;
    children.reserve(subfolders_.size() + files_.size());
    for (const auto& subfolder : subfolders_)
        children.push_back(subfolder.get());
    for (const auto& file : files_)
        children.push_back(file.get());
    return children;
}

Objects CEncryptedFolder::VisibleChildren() const
{
    Objects children = Children();
    std::erase_if(children, [](const CEncryptedObject* child) { return child->IsMetadataFile(); });
    return children;
}

CEncryptedObject* CEncryptedFolder::FindName(const xstring& name) const
{
    for (CEncryptedObject* child : Children()) {
        if (child->name() == name)
            return child;
    }
    return nullptr;
}

void CEncryptedFolder::ForEachFileBelow(const std::function<void(CEncryptedFile&)>& visit) const
{
    for (const auto& subfolder : subfolders_)
        subfolder->ForEachFileBelow(visit);
    for (const auto& file : files_)
        visit(*file);
}

const CEncryptedTarget& CEncryptedFolder::target() const
{
    return parent() ? parent()->target() : static_cast<const CEncryptedTarget&>(*this);
}

bool CEncryptedFolder::IsNetworkRoot() const
{
    return !parent() && target().number() == TARGETS::NetworkShare;
}

bool CEncryptedFolder::IsNetworkServer() const
{
    return parent() && parent()->IsNetworkRoot();
}

ItemCounts CEncryptedFolder::CountItems() const
{
    ItemCounts counts{kind() == ObjectKind::Directory, files_.size(), 0};
    for (const auto& subfolder : subfolders_)
        Add(counts, subfolder->CountItems());
    for (const auto& file : files_)
        counts.size += file->GetSize();
    return counts;
}

void CEncryptedFolder::Refresh(RetiredObjects& retired)
{
    RefreshSubfolders(retired);
    RefreshFiles(retired);
}

void CEncryptedFolder::RefreshSubfolders(RetiredObjects& retired)
{
    const std::vector<IEncryptedDirectory*> listed = engine_directory().GetDirectories();
    auto known = TakeAll(subfolders_);
    for (IEncryptedDirectory* directory : listed) {
        if (auto kept = known.extract(directory))
            subfolders_.emplace_back(std::move(kept.mapped()))->Refresh(retired);
        else
            subfolders_.push_back(std::make_unique<CEncryptedDirectory>(*this, document(), *directory));
    }
    for (auto& [item, gone] : known)
        retired.push_back(std::move(gone));
}

void CEncryptedFolder::RefreshFiles(RetiredObjects& retired)
{
    const std::vector<IEncryptedFile*> listed = engine_directory().GetFiles();
    auto known = TakeAll(files_);
    std::vector<IEncryptedFile*> added;
    for (IEncryptedFile* file : listed) {
        if (auto kept = known.extract(file))
            files_.push_back(std::move(kept.mapped()));
        else
            added.push_back(file);
    }

    std::unordered_map<xstring, std::unique_ptr<CEncryptedFile>> gone;
    for (auto& [item, file] : known) {
        const xstring name = file->name();
        gone.emplace(name, std::move(file));
    }
    for (IEncryptedFile* file : added) {
        if (auto replaced = gone.empty() ? decltype(gone)::node_type() : gone.extract(file->GetName()))
            files_.emplace_back(std::move(replaced.mapped()))->Reopen(*file);
        else
            files_.push_back(std::make_unique<CEncryptedFile>(this, document(), *file));
    }
    for (auto& [name, file] : gone)
        retired.push_back(std::move(file));
}

CEncryptedDirectory::CEncryptedDirectory(CEncryptedFolder& parent, CBrowserDoc& document,
                                         IEncryptedDirectory& directory)
    : CEncryptedFolder(ObjectKind::Directory, &parent, document, directory)
{}

CEncryptedTarget::CEncryptedTarget(CBrowserDoc& document, TARGETS number, IEncryptedDirectory& directory)
    : CEncryptedFolder(ObjectKind::Target, nullptr, document, directory), number_(number)
{
    name_ = document.IsBackup() ? GetTargetDisplayName(number) : GetFileName(document.path());
}

} // namespace velkarn::browser
