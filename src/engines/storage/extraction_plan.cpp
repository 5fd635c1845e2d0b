// Decides where on disk each stored item belongs.

#include "base/error.h"
#include "base/targets.h"
#include "engines/storage/extraction.h"

#include <set>

namespace velkarn::storage {
namespace {

using NodeSet = std::set<const Node*>;

/// The children, in order. A deleted folder has only deleted ones, and a living one leaves its own out.
std::vector<const Node*> ChildrenOf(const Node& folder, bool with_deleted)
{
    std::vector<const Node*> children;
    for (const auto& [name, child] : folder.children)
        children.push_back(child);
    if (with_deleted || folder.deleted)
        children.insert(children.end(), folder.deleted_children.begin(), folder.deleted_children.end());
    return children;
}

/// Each output is made in its place: a folder of many files would otherwise have each moved once more.
void AddWhole(std::vector<Output>& outputs, const Node& node)
{
    Output& output = outputs.emplace_back(&node);
    output.children.reserve(node.children.size() + (node.deleted ? node.deleted_children.size() : 0));
    for (const auto& [name, child] : node.children)
        AddWhole(output.children, *child);
    if (node.deleted) {
        for (const Node* child : node.deleted_children)
            AddWhole(output.children, *child);
    }
}

Output Whole(const Node& node)
{
    std::vector<Output> whole;
    AddWhole(whole, node);
    return std::move(whole.front());
}

/// `leading` holds the folders above the chosen items.
Output Part(const Node& folder, bool all, const NodeSet& chosen, const NodeSet& leading)
{
    Output output{&folder};
    for (const Node* child : ChildrenOf(folder, true)) {
        const bool wanted = chosen.contains(child) || (all && child->deleted == folder.deleted);
        if (leading.contains(child))
            output.children.push_back(Part(*child, wanted, chosen, leading));
        else if (wanted)
            AddWhole(output.children, *child);
    }
    return output;
}

Delivery BackToItsPlace(const Node& folder)
{
    Output output = Whole(folder);
    while (output.node->parent) {
        Output outer{output.node->parent};
        outer.children.push_back(std::move(output));
        output = std::move(outer);
    }
    const auto target = static_cast<TARGETS>(output.node->target);
    return {GetTargetPath(target), std::move(output.children), GetTargetText(target)};
}

/// A target's sources, without the folders above them that they all share.
std::vector<Output> SourcesOf(const Node& root)
{
    const Node* folder = &root;
    while (folder->implied && folder->children.size() == 1) {
        const Node* only = folder->children.begin()->second;
        if (!only->implied || only->children.empty())
            break;
        folder = only;
    }
    Output whole = Whole(*folder);
    if (folder->implied)
        return std::move(whole.children);
    std::vector<Output> outputs;
    outputs.push_back(std::move(whole));
    return outputs;
}

/// Side by side where their names allow it; otherwise each target gets a folder of its own.
Delivery AllTargetsInto(const xstring& folder, const std::vector<const Node*>& roots)
{
    Delivery delivery{folder};
    std::set<std::u16string_view> names;
    bool clash = false;
    for (const Node* root : roots) {
        for (Output& output : SourcesOf(*root)) {
            clash |= !names.insert(output.node->name.view()).second;
            delivery.outputs.push_back(std::move(output));
        }
    }
    if (clash) {
        delivery.outputs.clear();
        for (const Node* root : roots)
            delivery.outputs.push_back(Whole(*root));
    }
    return delivery;
}

/// A target without a folder here is no fault of the caller's: the run names it as the one that failed.
std::vector<Delivery> Only(Delivery delivery)
{
    if (delivery.folder.empty() && delivery.target_text.empty())
        throw app_error("IEncryptedDirectory : No folder to extract to.");
    std::vector<Delivery> deliveries;
    deliveries.push_back(std::move(delivery));
    return deliveries;
}

} // namespace

std::vector<Delivery> PlanItems(const Node& base, const std::vector<const Node*>& items,
                                const xstring& folder)
{
    NodeSet leading;
    for (const Node* item : items) {
        if (!item->IsWithin(base))
            throw app_error("IEncryptedDirectory::RunExtract : The item lies outside the folder.");
        for (const Node* above = item->parent; above && leading.insert(above).second;)
            above = above->parent;
    }
    const NodeSet chosen(items.begin(), items.end());
    return Only({folder, Part(base, chosen.contains(&base), chosen, leading).children});
}

std::vector<Delivery> PlanEverything(const Archive& archive, const Node& base, const xstring& folder)
{
    if (!archive.IsAllTargets(base)) {
        const bool in_place = folder.empty() && archive.is_backup();
        return Only(in_place ? BackToItsPlace(base) : Delivery{folder, Whole(base).children});
    }

    std::vector<const Node*> roots;
    for (const auto& [target, root] : archive.catalog().roots()) {
        if (target != 0 && !(root->implied && root->children.empty()))
            roots.push_back(root);
    }
    if (!folder.empty())
        return Only(AllTargetsInto(folder, roots));
    std::vector<Delivery> deliveries;
    for (const Node* root : roots)
        deliveries.push_back(BackToItsPlace(*root));
    return deliveries;
}

} // namespace velkarn::storage
