#include "engines/storage/catalog.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

namespace velkarn {
namespace {

using namespace storage;

constexpr std::size_t kBlockSize = 16;

void ExpectSameNodes(const Catalog& expected, const Catalog& actual)
{
    ASSERT_EQ(actual.nodes().size(), expected.nodes().size());
    for (std::size_t number = 0; number < expected.nodes().size(); ++number) {
        const Node &want = *expected.nodes()[number], &got = *actual.nodes()[number];
        SCOPED_TRACE(number);
        ASSERT_EQ(got.number, number);
        EXPECT_EQ(got.kind, want.kind);
        EXPECT_EQ(got.deleted, want.deleted);
        EXPECT_TRUE(got.name == want.name);
        EXPECT_TRUE(got.description == want.description);
        EXPECT_EQ(got.parent ? got.parent->number : 0, want.parent ? want.parent->number : 0);
        EXPECT_EQ(got.content.size, want.content.size);
        EXPECT_EQ(got.content.tag, want.content.tag);
    }
}

// A directory large enough to be written in shares holds every new or changed node once, in the order of
// their numbers, and so does a later one that holds a few changes spread over the shares.
TEST(CatalogEncoding, ALargeDirectoryHoldsEachChangeOnceAndInOrder)
{
    Catalog catalog;
    Node& root = catalog.AddRoot(0, {});
    const auto add = [&](Node& folder, NodeKind kind, const std::string& name) -> Node& {
        auto node = std::make_unique<Node>();
        node->kind = kind;
        node->parent = &folder;
        node->name = xstring(name.c_str());
        if (kind == NodeKind::File) {
            node->content.size = name.size();
            node->content.stored_size = name.size();
            node->content.frames = {static_cast<std::uint32_t>(name.size())};
            node->content.iv.assign(kBlockSize, static_cast<std::uint8_t>(name.size()));
            node->content.tag[0] = static_cast<std::uint8_t>(name.back());
        }
        return catalog.Attach(std::move(node));
    };
    std::vector<Node*> folders{&root};
    for (int index = 0; index < 40'000; ++index) {
        Node& folder = *folders[index % folders.size()];
        if (index % 1000 == 0)
            folders.push_back(&add(folder, NodeKind::Folder, "folder-" + std::to_string(index)));
        else
            add(folder, NodeKind::File, "file-" + std::to_string(index % 30'000));
    }

    CatalogLoader first(kBlockSize);
    const SecretBytes directory = catalog.EncodeChanges();
    first.Apply(directory);
    const Catalog loaded = first.Finish();
    ExpectSameNodes(catalog, loaded);

    for (const auto& node : catalog.nodes())
        node->dirty = false;
    for (std::size_t number = 1; number < catalog.nodes().size(); number += 4999) {
        catalog.nodes()[number]->description = xstring("changed");
        catalog.Touch(*catalog.nodes()[number]);
    }
    add(root, NodeKind::File, "late");
    CatalogLoader both(kBlockSize);
    both.Apply(directory);
    both.Apply(catalog.EncodeChanges());
    ExpectSameNodes(catalog, both.Finish());
}

// Nodes share blocks of memory, and slots that are freed are handed out again.
TEST(NodeMemory, NodesKeepTheirOwnFieldsAcrossBlocksWhileOthersComeAndGo)
{
    std::vector<std::unique_ptr<Node>> nodes;
    const auto make = [&](std::size_t count) {
        for (std::size_t made = 0; made < count; ++made) {
            auto& node = nodes.emplace_back(std::make_unique<Node>());
            node->number = static_cast<std::uint32_t>(nodes.size());
            node->name = xstring(std::to_string(node->number).c_str());
        }
    };
    make(30'000);
    for (std::size_t index = 0; index < nodes.size(); index += 3)
        nodes[index].reset();
    make(25'000);

    std::vector<const Node*> places;
    for (const auto& node : nodes) {
        if (!node)
            continue;
        ASSERT_TRUE(node->name == xstring(std::to_string(node->number).c_str()));
        places.push_back(node.get());
    }
    std::ranges::sort(places);
    for (std::size_t index = 1; index < places.size(); ++index)
        ASSERT_GE(reinterpret_cast<std::uintptr_t>(places[index]) -
                      reinterpret_cast<std::uintptr_t>(places[index - 1]),
                  sizeof(Node));
}

} // namespace
} // namespace velkarn
