#include "engines/storage/compaction.h"

#include "base/error.h"
#include "engines/storage/content_reader.h"

namespace velkarn::storage {
namespace {

class Copier {
public:
    Copier(const StorageFile& from, StorageFile& to) : from_(from), writer_(to.writer()), codec_(from.keys())
    {}

    Catalog Copy(const Catalog& source)
    {
        for (const auto& [target, root] : source.roots()) {
            Node& copy = catalog_.AddRoot(target, root->name);
            CopyFields(*root, copy);
            CopyChildren(*root, copy);
        }
        writer_.Append(block_);
        return std::move(catalog_);
    }

private:
    static void CopyFields(const Node& node, Node& copy)
    {
        copy.kind = node.kind;
        copy.implied = node.implied;
        copy.time_unsettled = node.time_unsettled;
        copy.mode = node.mode;
        copy.modified = node.modified;
        copy.name = node.name;
        copy.description = node.description;
        copy.keywords = node.keywords;
        copy.link_target = node.link_target;
    }

    void CopyChildren(const Node& folder, Node& folder_copy)
    {
        for (const auto& [name, child] : folder.children) {
            auto copy = std::make_unique<Node>();
            copy->parent = &folder_copy;
            CopyFields(*child, *copy);
            if (child->kind == NodeKind::File) {
                copy->content = CopyContent(*child, child->content);
                // Written anew, since the file may have been renamed or moved.
                codec_.EncodeHeader(copy->content, child->Path(), *block_);
            }
            if (child->thumbnails)
                copy->thumbnails = std::make_unique<Content>(CopyContent(*child, *child->thumbnails));
            CopyChildren(*child, catalog_.Attach(std::move(copy)));
        }
    }

    Content CopyContent(const Node& owner, const Content& content)
    {
        Content copy = content;
        copy.offset = writer_.position() + block_->size();
        try {
            CheckContent(from_, content, codec_, [&](ByteView ciphertext) {
                block_->Write(ciphertext);
                if (block_->size() >= kFrameSize)
                    writer_.Append(std::exchange(block_, blocks_.Take()));
            });
        } catch (generic_error& error) {
            error.add_prefix(owner.Path());
            throw;
        }
        return copy;
    }

    const StorageFile& from_;
    SegmentWriter& writer_;
    Codec codec_;
    BlockPool blocks_;
    BlockPtr block_ = blocks_.Take();
    Catalog catalog_;
};

} // namespace

Catalog CopyLiveItems(const Catalog& catalog, const StorageFile& from, StorageFile& to)
{
    return Copier(from, to).Copy(catalog);
}

} // namespace velkarn::storage
