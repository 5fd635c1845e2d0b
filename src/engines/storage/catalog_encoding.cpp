// The directory of a container or backup, as docs/format.md describes it.

#include "base/byte_io.h"
#include "engines/storage/catalog.h"
#include "suite/velkarn_error.h"

#include <algorithm>
#include <exception>
#include <span>
#include <system_error>
#include <thread>

namespace velkarn::storage {
namespace {

constexpr std::uint32_t kNoParent = 0xFFFFFFFF;
constexpr std::uint8_t kDeletedFlag = 0x1;
constexpr std::uint8_t kImpliedFlag = 0x2;
constexpr std::uint8_t kThumbnailsFlag = 0x4;
constexpr std::uint8_t kTimeUnsettledFlag = 0x8;
constexpr std::uint32_t kMaxStoredFrame = 2 * kFrameSize;
/// How many nodes ahead of the one being linked its successors are fetched.
constexpr std::size_t kPrefetchDistance = 16;
// A directory of fewer nodes than two such shares is written on the caller's thread.
constexpr std::size_t kNodesPerShare = 8192;
constexpr std::size_t kMostShares = 8;

[[noreturn]] void ThrowCorrupted()
{
    throw velkarn_error("ERR.DIRECTORY_CORRUPTED");
}

void Require(bool condition)
{
    if (!condition)
        ThrowCorrupted();
}

/// Takes what a ByteWriter would, and only counts it.
class ByteCounter {
public:
    ByteCounter& u8(std::uint8_t) { return add(1); }
    ByteCounter& u16(std::uint16_t) { return add(2); }
    ByteCounter& u32(std::uint32_t) { return add(4); }
    ByteCounter& u64(std::uint64_t) { return add(8); }
    ByteCounter& i32(std::int32_t) { return add(4); }
    ByteCounter& i64(std::int64_t) { return add(8); }
    ByteCounter& bytes(ByteView bytes) { return add(bytes.size()); }
    ByteCounter& utf16(const xstring& text) { return add(2 * text.view().size()); }

    std::size_t size() const { return size_; }

private:
    ByteCounter& add(std::size_t size)
    {
        size_ += size;
        return *this;
    }

    std::size_t size_ = 0;
};

template <class Out>
void WriteText(Out& out, const xstring& text)
{
    out.i32(text.length());
    if (!text.empty())
        out.utf16(text);
}

xstring ReadText(ByteReader& in)
{
    return in.utf16(in.u32());
}

template <class Out>
void WriteContent(Out& out, const Content& content)
{
    out.u64(content.size).u64(content.offset).u64(content.stored_size).u16(content.header_size);
    out.bytes(content.iv).bytes(content.tag).bytes(content.digest);
    out.u16(static_cast<std::uint16_t>(content.runs.size()));
    for (const platform::Extent& run : content.runs)
        out.u64(run.offset).u64(run.size);
    for (const std::uint32_t frame : content.frames)
        out.u32(frame);
}

Content ReadContent(ByteReader& in, std::size_t block_size)
{
    Content content;
    content.size = in.u64();
    content.offset = in.u64();
    content.stored_size = in.u64();
    content.header_size = in.u16();
    Require(content.size < kMaxFileSize && content.offset < kMaxFileSize &&
            block_size <= CipherBlock::kMaxSize);
    content.iv = CipherBlock(in.bytes(block_size));
    in.copy_to(content.tag);
    in.copy_to(content.digest);

    std::uint64_t position = 0;
    for (std::size_t left = in.u16(); left > 0; --left) {
        const platform::Extent run{in.u64(), in.u64()};
        Require(run.offset >= position && run.offset <= content.size &&
                run.size <= content.size - run.offset);
        position = run.offset + run.size;
        content.runs.push_back(run);
    }

    std::uint64_t compressed = 0;
    for (std::size_t left = content.frame_count(); left > 0; --left) {
        compressed += content.frames.emplace_back(in.u32());
        Require(content.frames.back() <= kMaxStoredFrame);
    }
    Require(compressed <= content.stored_size && content.stored_size <= compressed + block_size);
    return content;
}

template <class Out>
void WriteNode(Out& out, const Node& node)
{
    out.u32(node.number).u32(node.parent ? node.parent->number : kNoParent);
    if (!node.parent)
        out.u32(node.target);
    out.u8(static_cast<std::uint8_t>(node.kind));
    out.u8((node.deleted ? kDeletedFlag : 0) | (node.implied ? kImpliedFlag : 0) |
           (node.thumbnails ? kThumbnailsFlag : 0) | (node.time_unsettled ? kTimeUnsettledFlag : 0));
    out.u16(node.mode).i64(node.modified.seconds).u32(node.modified.nanoseconds);
    for (const xstring* text : {&node.name, &node.description, &node.keywords})
        WriteText(out, *text);
    if (node.kind == NodeKind::Link)
        WriteText(out, node.link_target);
    if (node.kind == NodeKind::File)
        WriteContent(out, node.content);
    if (node.thumbnails)
        WriteContent(out, *node.thumbnails);
}

/// The nodes among these that are new or have changed.
SecretBytes EncodeDirty(std::span<const std::unique_ptr<Node>> nodes)
{
    // Counted first, so that the directory of many files is neither copied as it grows nor wiped each time.
    ByteCounter size;
    for (const auto& node : nodes) {
        if (node->dirty)
            WriteNode(size, *node);
    }
    ByteWriter out;
    out.reserve(size.size());
    for (const auto& node : nodes) {
        if (node->dirty)
            WriteNode(out, *node);
    }
    return out.take();
}

/// From the kind on.
void ReadNode(ByteReader& in, std::size_t block_size, Node& node)
{
    node.kind = static_cast<NodeKind>(in.u8());
    const std::uint8_t flags = in.u8();
    node.deleted = (flags & kDeletedFlag) != 0;
    node.implied = (flags & kImpliedFlag) != 0;
    node.time_unsettled = (flags & kTimeUnsettledFlag) != 0;
    node.mode = in.u16();
    node.modified = {in.i64(), in.u32()};
    Require(node.kind <= NodeKind::Link && node.mode <= item_attribute::kPermissions &&
            node.modified.nanoseconds < 1'000'000'000);
    for (xstring* text : {&node.name, &node.description, &node.keywords})
        *text = ReadText(in);
    if (node.kind == NodeKind::Link)
        node.link_target = ReadText(in);
    if (node.kind == NodeKind::File)
        node.content = ReadContent(in, block_size);
    if (flags & kThumbnailsFlag) {
        node.thumbnails = std::make_unique<Content>(ReadContent(in, block_size));
        Require(node.thumbnails->size <= kFrameSize);
    }
}

std::size_t CountReachable(const Node& node, std::size_t depth)
{
    Require(depth <= kMaxDepth);
    std::size_t count = 1;
    for (const auto& [name, child] : node.children)
        count += CountReachable(*child, depth + 1);
    for (const Node* child : node.deleted_children)
        count += CountReachable(*child, depth + 1);
    return count;
}

/// False when the name is taken. A folder's names are mostly stored in the order in which it was listed,
/// which is often sorted one way or the other, and a name that goes at either end needs no search.
bool AddChild(Node& parent, Node& child)
{
    auto& children = parent.children;
    const std::u16string_view name = child.name.view();
    if (children.empty() || children.rbegin()->first < name) {
        children.emplace_hint(children.end(), name, &child);
        return true;
    }
    if (name < children.begin()->first) {
        children.emplace_hint(children.begin(), name, &child);
        return true;
    }
    return children.emplace(name, &child).second;
}

} // namespace

SecretBytes Catalog::EncodeChanges() const
{
    // A large directory is written in shares of its nodes side by side, as the whole run waits for it, and
    // the shares are then put together in their order.
    const std::size_t shares = std::min<std::size_t>(nodes_.size() / kNodesPerShare, kMostShares);
    if (shares <= 1)
        return EncodeDirty(nodes_);
    const std::size_t share_size = (nodes_.size() + shares - 1) / shares;
    const auto share = [&](std::size_t index) {
        const std::size_t begin = std::min(nodes_.size(), index * share_size);
        return std::span(nodes_).subspan(begin, std::min(nodes_.size() - begin, share_size));
    };
    std::vector<SecretBytes> pieces(shares);
    std::vector<std::exception_ptr> failures(shares);
    {
        std::vector<std::jthread> threads;
        const auto encode = [&](std::size_t index) {
            try {
                pieces[index] = EncodeDirty(share(index));
            } catch (...) {
                failures[index] = std::current_exception();
            }
        };
        try {
            while (threads.size() + 1 < shares)
                threads.emplace_back(encode, threads.size() + 1);
        } catch (const std::system_error&) {
            // The shares that found no thread are written on this one.
        }
        for (std::size_t index = threads.size() + 1; index < shares; ++index)
            encode(index);
        encode(0);
    }
    std::size_t size = 0;
    for (std::size_t index = 0; index < shares; ++index) {
        if (failures[index])
            std::rethrow_exception(failures[index]);
        size += pieces[index].size();
    }
    ByteWriter out;
    out.reserve(size);
    for (const SecretBytes& piece : pieces)
        out.bytes(piece);
    return out.take();
}

void CatalogLoader::Apply(ByteView directory)
{
    auto& nodes = catalog_.nodes_;
    for (ByteReader in(directory, ThrowCorrupted); !in.at_end();) {
        auto node = std::make_unique<Node>();
        const std::uint32_t number = node->number = in.u32();
        Require(number <= nodes.size());
        if (number == nodes.size()) {
            nodes.emplace_back();
            parents_.emplace_back();
        }
        parents_[number] = in.u32();
        if (parents_[number] == kNoParent)
            node->target = in.u32();
        ReadNode(in, block_size_, *node);
        nodes[number] = std::move(node);
    }
}

Catalog CatalogLoader::Finish()
{
    const auto& nodes = catalog_.nodes_;
    for (std::size_t i = 0; i < nodes.size(); ++i) {
        // The nodes lie scattered over more memory than the caches hold, so the next ones are asked for
        // early: a node and then, once it has come, its name, which goes into the parent's map.
        if (i + kPrefetchDistance < nodes.size())
            __builtin_prefetch(nodes[i + kPrefetchDistance].get());
        if (i + kPrefetchDistance / 2 < nodes.size())
            __builtin_prefetch(nodes[i + kPrefetchDistance / 2]->name.c_str());
        const std::unique_ptr<Node>& node = nodes[i];
        const std::uint32_t parent_number = parents_[node->number];
        if (parent_number == kNoParent) {
            Require(node->is_folder() && !node->deleted);
            Require(catalog_.roots_.emplace(node->target, node.get()).second);
            continue;
        }
        Require(parent_number < nodes.size() && nodes[parent_number]->is_folder());
        Node& parent = *(node->parent = nodes[parent_number].get());
        if (node->deleted)
            parent.deleted_children.push_back(node.get());
        else
            Require(!parent.deleted && AddChild(parent, *node));
    }

    // Nodes that form a ring hang from no root.
    std::size_t reachable = 0;
    for (const auto& [target, root] : catalog_.roots_)
        reachable += CountReachable(*root, 0);
    Require(reachable == nodes.size());
    return std::move(catalog_);
}

} // namespace velkarn::storage
