#include "engines/storage/catalog.h"

#include "base/path.h"
#include "suite/velkarn_error.h"

namespace velkarn::storage {
namespace {

std::size_t Height(const Node& node)
{
    std::size_t height = 0;
    for (const auto& [name, child] : node.children)
        height = std::max(height, Height(*child) + 1);
    for (const Node* child : node.deleted_children)
        height = std::max(height, Height(*child) + 1);
    return height;
}

} // namespace

Node* Node::Find(std::u16string_view child_name) const
{
    const auto found = children.find(child_name);
    return found == children.end() ? nullptr : found->second;
}

std::size_t Node::Depth() const
{
    return parent ? parent->Depth() + 1 : 0;
}

xstring Node::Path() const
{
    xstring path = parent ? parent->Path() : xstring();
    if (!path.empty())
        path += u'/';
    path += name;
    return path;
}

bool Node::IsWithin(const Node& folder) const
{
    return this == &folder || (parent && parent->IsWithin(folder));
}

Node& Catalog::AddRoot(TargetNumber target, const xstring& name)
{
    Node& root = Adopt(std::make_unique<Node>());
    root.target = target;
    root.name = name;
    root.implied = true;
    roots_[target] = &root;
    return root;
}

Node& Catalog::Attach(std::unique_ptr<Node> node)
{
    Node& parent = *node->parent;
    // One walk down the parent's names finds both what is replaced and where the new one goes. A folder is
    // mostly listed in an order that is sorted one way or the other, and a name for either end needs no walk.
    const std::u16string_view name = node->name.view();
    auto& children = parent.children;
    auto place = children.empty() || children.rbegin()->first < name ? children.end()
                 : name < children.begin()->first                    ? children.begin()
                                                                     : children.lower_bound(name);
    if (place != children.end() && place->first == name) {
        Node& replaced = *place->second;
        if (replaced.kind == node->kind) {
            node->description = replaced.description;
            node->keywords = replaced.keywords;
        }
        place = children.erase(place);
        FlagDeleted(replaced);
    }
    Node& added = Adopt(std::move(node));
    children.emplace_hint(place, added.name.view(), &added);
    modified_ = true;
    return added;
}

void Catalog::Delete(Node& node)
{
    node.parent->children.erase(node.name.view());
    FlagDeleted(node);
}

void Catalog::Move(Node& node, Node& folder, const xstring& name)
{
    RequireValidName(name);
    if (folder.IsWithin(node))
        throw velkarn_error("STORAGE.ERR_MOVE_INTO_ITSELF", node.name);
    if (const Node* holder = folder.Find(name); holder && holder != &node)
        throw velkarn_error("STORAGE.ERR_NAME_TAKEN", name);
    RequireDepth(folder.Depth() + 1 + Height(node), name);

    node.parent->children.erase(node.name.view());
    node.name = name;
    node.parent = &folder;
    folder.children.emplace(node.name.view(), &node);
    Touch(node);
}

void Catalog::Touch(Node& node)
{
    node.dirty = true;
    modified_ = true;
}

Node& Catalog::Adopt(std::unique_ptr<Node> node)
{
    node->number = static_cast<std::uint32_t>(nodes_.size());
    node->dirty = true;
    return *nodes_.emplace_back(std::move(node));
}

void Catalog::FlagDeleted(Node& node)
{
    for (const auto& [name, child] : std::exchange(node.children, {}))
        FlagDeleted(*child);
    node.deleted = true;
    node.parent->deleted_children.push_back(&node);
    Touch(node);
}

void RequireValidName(const xstring& name)
{
    if (!IsValidName(name))
        throw velkarn_error("STORAGE.ERR_INVALID_NAME", name);
}

void RequireDepth(std::size_t depth, const xstring& name)
{
    if (depth > kMaxDepth)
        throw velkarn_error("STORAGE.ERR_TOO_DEEP", name);
}

} // namespace velkarn::storage
