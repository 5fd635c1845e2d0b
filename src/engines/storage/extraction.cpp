#include "base/check.h"
#include "base/path.h"
#include "engines/storage/extract_pipeline.h"
#include "engines/storage/leftovers.h"
#include "suite/velkarn_error.h"

#include <unordered_map>

namespace velkarn::storage {
namespace {

using platform::FileKind;
using platform::FileStatus;

/// A folder on disk while its entries get their names.
struct Level {
    FolderPtr folder;
    bool fresh; ///< This run created it, so it holds nothing but what this run put there.
    /// Files and links that may not be on disk yet.
    std::unordered_map<std::u16string_view, Output*> claimed;
};

/// Folders and files come first. Links and the modes of folders come in a second pass, so that no stored link
/// is ever in the way of a write and no folder is read-only too early.
class Extractor {
public:
    Extractor(const StorageFile& file, const TransferCallbacks& callbacks, Durability durability)
        : file_(file), durability_(durability), dialogue_(callbacks), pipeline_(file, dialogue_, report_)
    {}
    ~Extractor() { leftovers_.Tell(); }
    Extractor(const Extractor&) = delete;
    Extractor& operator=(const Extractor&) = delete;

    ExtractReport Run(std::vector<Delivery>& deliveries)
    {
        for (const Delivery& delivery : deliveries)
            Count(delivery.outputs);
        dialogue_.SetTotal(total_bytes_, total_files_);
        dialogue_.ShowText(deliveries.empty() ? xstring() : deliveries.front().folder);
        for (Delivery& delivery : deliveries)
            Deliver(delivery);
        for (const auto& [device, folder] : to_sync_)
            Check(platform::SyncFileSystem(folder->descriptor()), folder->path());
        dialogue_.Finish();
        leftovers_.Tell();
        return std::move(report_);
    }

private:
    void Count(const std::vector<Output>& outputs)
    {
        for (const Output& output : outputs) {
            total_bytes_ += output.node->content.plain_size();
            total_files_ += output.node->kind == NodeKind::File;
            Count(output.children);
        }
    }

    /// False when the step failed and the run goes on. A step must not submit to the pipeline.
    template <class Step>
    bool Try(const OutputFolder* folder, const xstring& name, Step step)
    {
        try {
            step();
            return true;
        } catch (const generic_error&) {
            pipeline_.ReportFailure(folder ? folder->PathOf(name) : name, std::current_exception());
            return false;
        }
    }

    void Deliver(Delivery& delivery)
    {
        FolderPtr folder;
        const auto open = [&] {
            folder = std::make_shared<OutputFolder>(delivery.folder);
            leftovers_.Clear(folder->descriptor(), folder->path());
        };
        const auto open_target = [&] {
            if (delivery.folder.empty())
                throw velkarn_error("STORAGE.ERR_NO_TARGET_FOLDER", delivery.target_text);
            open();
        };
        if (delivery.target_text.empty())
            open();
        else if (!Try(nullptr, delivery.folder.empty() ? delivery.target_text : delivery.folder, open_target))
            return;
        Place({folder, false}, delivery.outputs);
        pipeline_.Drain();
        Complete(folder, delivery.outputs);
    }

    void Place(Level level, std::vector<Output>& outputs)
    {
        level.claimed.reserve(outputs.size());
        for (Output& output : outputs) {
            // Deleted items may share a name; the question about it needs the first one on disk.
            if (level.claimed.contains(output.node->name.view()))
                pipeline_.Drain();

            FolderPtr inner;
            Try(level.folder.get(), output.node->name, [&] {
                if (!SettleName(level, output))
                    return;
                if (output.node->is_folder())
                    inner = OpenFolder(*level.folder, output);
                output.placed = true;
            });
            if (!output.placed)
                continue;
            level.claimed[output.name.view()] = &output;
            if (inner) {
                Place({std::move(inner), output.created}, output.children);
            } else if (output.node->kind == NodeKind::File) {
                pipeline_.Submit(level.folder, output);
            }
        }
    }

    std::optional<FileStatus> FindHolder(const Level& level, const xstring& name) const
    {
        const auto claim = level.claimed.find(name.view());
        if (claim == level.claimed.end())
            return level.fresh ? std::nullopt : level.folder->Find(name);
        if (const auto status = level.folder->Find(name))
            return status;
        const Node& node = *claim->second->node;
        return FileStatus{.kind = FileKind::File, .size = node.content.size, .modified = node.modified};
    }

    /// False when the item is to be skipped.
    bool SettleName(const Level& level, Output& output)
    {
        const Node& node = *output.node;
        RequireValidName(node.name);
        std::optional<FileStatus> holder;
        const std::optional<xstring> name = dialogue_.SettleName(
            node.name,
            [&] {
                return ConflictingFile{node.Path(), node.modified, node.content.size};
            },
            [&](const xstring& candidate) -> std::optional<ConflictingFile> {
                holder = FindHolder(level, candidate);
                if (holder && holder->kind == FileKind::Folder && node.is_folder() && candidate == node.name)
                    holder.reset();
                if (!holder)
                    return std::nullopt;
                const xstring path = level.folder->PathOf(candidate);
                // A folder that only leads to the sources is no reason to remove anything.
                if (node.implied)
                    throw velkarn_error("STORAGE.ERR_NOT_A_FOLDER", path);
                return ConflictingFile{path, holder->modified, holder->size};
            });
        if (!name) {
            report_.skipped.push_back(level.folder->PathOf(node.name));
            return false;
        }
        if (holder && (holder->kind == FileKind::Folder || file_.Is(holder->id)))
            throw velkarn_error("STORAGE.ERR_CANT_REPLACE", level.folder->PathOf(*name));
        output.name = *name;
        output.replaces = holder.has_value();
        return true;
    }

    /// A folder that was there before may hold what a killed run left in it.
    FolderPtr OpenFolder(const OutputFolder& parent, Output& output)
    {
        if (output.replaces)
            parent.Remove(output.name);
        output.created = parent.CreateFolder(output.name);
        auto folder = std::make_shared<OutputFolder>(parent.Enter(output.name));
        if (!output.created)
            leftovers_.Clear(folder->descriptor(), folder->path());
        return folder;
    }

    void Complete(const FolderPtr& folder, const std::vector<Output>& outputs)
    {
        if (durability_ == Durability::Synced)
            to_sync_.insert_or_assign(Check(platform::Stat(folder->descriptor()), folder->path()).id.device,
                                      folder);
        for (const Output& output : outputs) {
            if (output.placed && output.node->is_folder())
                CompleteFolder(*folder, output);
            else if (output.placed && output.node->kind == NodeKind::Link)
                Try(folder.get(), output.name, [&] { CreateLink(*folder, output); });
        }
    }

    /// A folder that was there before keeps its own mode.
    void CompleteFolder(const OutputFolder& parent, const Output& output)
    {
        FolderPtr folder;
        if (!Try(&parent, output.name,
                 [&] { folder = std::make_shared<OutputFolder>(parent.Enter(output.name)); }))
            return;
        Complete(folder, output.children);
        // A target has no mode or time of its own unless it was backed up whole.
        if (output.created && (output.node->parent || !output.node->implied))
            Try(&parent, output.name,
                [&] { folder->SetModeAndTime(output.node->mode, output.node->modified); });
    }

    void CreateLink(const OutputFolder& folder, const Output& output)
    {
        using platform::Existing;
        folder.CreateLink(output.name, output.node->link_target, output.node->modified,
                          output.replaces ? Existing::Replace : Existing::Keep);
        report_.extracted.push_back(folder.PathOf(output.name));
    }

    const StorageFile& file_;
    const Durability durability_;
    std::uint64_t total_bytes_ = 0;
    std::size_t total_files_ = 0;
    std::map<std::uint64_t, FolderPtr>
        to_sync_; ///< The last one of each file system: the first may be unreadable.
    ExtractReport report_;
    Leftovers leftovers_;
    Dialogue dialogue_;
    ExtractPipeline pipeline_;
};

} // namespace

ExtractReport Extract(const StorageFile& file, std::vector<Delivery> deliveries,
                      const TransferCallbacks& callbacks, Durability durability)
{
    return Extractor(file, callbacks, durability).Run(deliveries);
}

} // namespace velkarn::storage
