#include "fixture.h"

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
        EXPECT_TRUE(got.link_target == want.link_target);
        EXPECT_EQ(got.content.runs.size(), want.content.runs.size());
        EXPECT_TRUE(std::ranges::equal(got.content.frames, want.content.frames));
        EXPECT_TRUE(std::ranges::equal(ByteView(got.content.iv), ByteView(want.content.iv)));
        EXPECT_EQ(got.thumbnails != nullptr, want.thumbnails != nullptr);
    }
}

/// Of every kind that the directory holds: files of one frame and of several, with holes and with
/// thumbnails, links and folders, some of them replaced by later ones of the same name.
Catalog LargeCatalog()
{
    Catalog catalog;
    Node& root = catalog.AddRoot(0, {});
    const auto add = [&](Node& folder, NodeKind kind, const std::string& name, int index) -> Node& {
        auto node = std::make_unique<Node>();
        node->kind = kind;
        node->parent = &folder;
        node->name = xstring(name.c_str());
        if (kind == NodeKind::Link)
            node->link_target = xstring(("../" + name).c_str());
        if (kind == NodeKind::File) {
            Content& content = node->content;
            content.size = index % 17 == 0 ? 3 * kFrameSize : name.size();
            if (index % 7 == 0)
                content.runs = {{0, 1}, {content.size - 1, 1}};
            for (std::size_t frame = 0; frame < content.frame_count(); ++frame) {
                content.frames.push_back(static_cast<std::uint32_t>(name.size() + frame));
                content.stored_size += content.frames.back();
            }
            content.iv.assign(kBlockSize, static_cast<std::uint8_t>(name.size()));
            content.tag[0] = static_cast<std::uint8_t>(name.back());
            if (index % 11 == 0) {
                node->thumbnails = std::make_unique<Content>(content);
                node->thumbnails->size = 1;
                node->thumbnails->runs.clear();
                node->thumbnails->frames = {1};
                node->thumbnails->stored_size = 1;
            }
        }
        return catalog.Attach(std::move(node));
    };
    std::vector<Node*> folders{&root};
    for (int index = 0; index < 40'000; ++index) {
        Node& folder = *folders[index % folders.size()];
        if (index % 1000 == 0)
            folders.push_back(&add(folder, NodeKind::Folder, "folder-" + std::to_string(index), index));
        else
            add(folder, index % 13 == 0 ? NodeKind::Link : NodeKind::File,
                "file-" + std::to_string(index % 30'000), index);
    }
    return catalog;
}

// A directory large enough to be written in shares holds every new or changed node once, in the order of
// their numbers, and so does a later one that holds a few changes spread over the shares.
TEST(CatalogEncoding, ALargeDirectoryHoldsEachChangeOnceAndInOrder)
{
    Catalog catalog = LargeCatalog();
    Node& root = *catalog.roots().at(0);
    const auto add = [&](Node& folder, const std::string& name) {
        auto node = std::make_unique<Node>();
        node->kind = NodeKind::File;
        node->parent = &folder;
        node->name = xstring(name.c_str());
        node->content.frames = {0};
        node->content.iv.assign(kBlockSize, 0);
        catalog.Attach(std::move(node));
    };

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
    add(root, "late");
    CatalogLoader both(kBlockSize);
    both.Apply(directory);
    both.Apply(catalog.EncodeChanges());
    ExpectSameNodes(catalog, both.Finish());
}

// The sizes of one frame lie inline and those of more in a vector: each way, copies and moves keep them all.
TEST(FrameSizes, CopiesAndMovesKeepEveryFrame)
{
    for (const std::size_t count : {0, 1, 2, 5}) {
        SCOPED_TRACE(count);
        std::vector<std::uint32_t> expected;
        FrameSizes frames;
        for (std::uint32_t frame = 0; frame < count; ++frame)
            frames.push_back(expected.emplace_back(100 + frame));
        FrameSizes copy = frames;
        FrameSizes assigned{7, 8, 9};
        assigned = copy;
        FrameSizes moved = std::move(copy);
        EXPECT_TRUE(copy.empty());
        EXPECT_EQ(copy.begin(), copy.end());
        for (const FrameSizes* sizes : {&frames, &assigned, &moved}) {
            EXPECT_TRUE(std::ranges::equal(*sizes, expected));
            EXPECT_THROW(sizes->at(count), std::out_of_range);
        }
        assigned = std::move(moved);
        EXPECT_TRUE(moved.empty());
        EXPECT_TRUE(std::ranges::equal(assigned, expected));
    }
}

// An IV is one cipher block of at most 16 bytes: a directory read with a larger block is damaged, and none
// is made that large.
TEST(CatalogEncoding, ADirectoryOfLargerBlocksIsDamaged)
{
    Catalog catalog;
    Node& root = catalog.AddRoot(0, {});
    auto file = std::make_unique<Node>();
    file->kind = NodeKind::File;
    file->parent = &root;
    file->name = xstring("file");
    file->content.frames = {0};
    file->content.iv.assign(kBlockSize, 1);
    catalog.Attach(std::move(file));
    const SecretBytes directory = catalog.EncodeChanges();
    for (const std::size_t block_size : {CipherBlock::kMaxSize + 1, std::size_t{32}}) {
        CatalogLoader loader(block_size);
        EXPECT_THAT([&] { loader.Apply(directory); }, FailsWith("ERR.DIRECTORY_CORRUPTED"));
    }
    CipherBlock iv;
    EXPECT_THROW(iv.resize(CipherBlock::kMaxSize + 1), app_error);
    EXPECT_EQ(iv.size(), 0u);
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
