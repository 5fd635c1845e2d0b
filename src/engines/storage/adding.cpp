#include "engines/storage/adding.h"

#include "engines/storage/add_pipeline.h"

#include "base/path.h"

#include <optional>
#include <utility>

namespace velkarn::storage {
namespace {

Node& MergeInto(const AddJob& job, Catalog& catalog)
{
    Node& folder = *job.folder;
    if (folder.implied || folder.mode != job.folder_mode || folder.modified != job.source.modified) {
        folder.implied = false;
        folder.mode = job.folder_mode;
        folder.modified = job.source.modified;
        catalog.Touch(folder);
    }
    return folder;
}

/// Enters what has been stored into the tree and into the report.
void Apply(std::deque<AddJob>& jobs, Catalog& catalog, AddReport& report)
{
    for (AddJob& job : jobs) {
        if (job.stored && job.node && job.node->kind == NodeKind::File)
            job.node->time_unsettled = job.node->modified >= job.settled_before;
        if (job.stored)
            job.source.item_number =
                (job.node ? catalog.Attach(std::move(job.node)) : MergeInto(job, catalog)).number;
    }
    report.stored.reserve(jobs.size());
    for (AddJob& job : jobs) {
        if (!job.stored || job.source.path.empty())
            continue;
        if (catalog.nodes()[job.source.item_number]->deleted)
            report.skipped.push_back(job.source.path); // a later source took its name
        else if (job.changed)
            report.changed.push_back(job.source.path);
        else
            report.stored.push_back(std::move(job.source));
    }
}

} // namespace

AddReport Add(Archive& archive, Node& folder, const std::vector<xstring>& paths,
              const TransferCallbacks& callbacks)
{
    std::vector<ListedSource> sources;
    sources.reserve(paths.size());
    for (const xstring& path : paths)
        sources.push_back({.top = path});
    return Add(archive, folder, sources, callbacks);
}

AddReport Add(Archive& archive, Node& folder, const std::vector<ListedSource>& sources,
              const TransferCallbacks& callbacks, Folders folders)
{
    AddReport report{.receipt = archive.receipt()};
    Dialogue dialogue(callbacks);
    dialogue.ShowText(sources.empty() ? xstring()
                      : sources.front().relative.empty()
                          ? sources.front().top
                          : JoinPath(sources.front().top, sources.front().relative));

    // Storing starts while the walk goes on, so a walk that fails ends like storing that fails. The walk
    // starts while a new file's key may still be in the making; storing waits for it, and so does the
    // first question, so that a key that fails is all that the user hears.
    StorageFile& file = archive.file();
    file.RequireWritable();
    dialogue.BeforeAsking([&] { file.SettleKey(); });
    std::optional<SegmentWriter::Checkpoint> checkpoint;
    std::optional<ContentStore> store;
    std::vector<AddJob*> waiting;
    const auto start_storing = [&] {
        file.SettleKey();
        checkpoint = file.writer().Mark();
        store.emplace(file, dialogue, report.failed);
        for (AddJob* job : std::exchange(waiting, {}))
            store->Store(*job);
    };
    std::deque<AddJob> jobs;
    std::exception_ptr ending;
    try {
        PlanAdd(archive, folder, sources, folders, dialogue, report, jobs, [&](AddJob& job) {
            if (!store && file.key_ready())
                start_storing();
            if (store)
                store->Store(job);
            else
                waiting.push_back(&job);
        });
        if (!store)
            start_storing();
        store->Finish();
    } catch (...) {
        ending = std::current_exception();
    }
    if (!checkpoint) {
        // Nothing was written. A key that fails counts before a walk that fails, as when it came first.
        try {
            file.SettleKey();
        } catch (...) {
            ending = std::current_exception();
        }
        std::rethrow_exception(ending);
    }
    store.reset();
    try {
        file.writer().Flush();
    } catch (...) {
        file.writer().Rewind(*checkpoint);
        throw;
    }

    Apply(jobs, archive.catalog(), report);
    if (ending)
        std::rethrow_exception(ending);
    dialogue.Finish();
    return report;
}

} // namespace velkarn::storage
