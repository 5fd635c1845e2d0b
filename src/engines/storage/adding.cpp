#include "engines/storage/adding.h"

#include "engines/storage/add_pipeline.h"

#include "base/path.h"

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

    // Storing starts while the walk goes on, so a walk that fails ends like storing that fails.
    SegmentWriter& writer = archive.file().writer();
    const SegmentWriter::Checkpoint checkpoint = writer.Mark();
    std::deque<AddJob> jobs;
    std::exception_ptr ending;
    try {
        ContentStore store(archive.file(), dialogue, report.failed);
        PlanAdd(archive, folder, sources, folders, dialogue, report, jobs,
                [&](AddJob& job) { store.Store(job); });
        store.Finish();
    } catch (...) {
        ending = std::current_exception();
    }
    try {
        writer.Flush();
    } catch (...) {
        writer.Rewind(checkpoint);
        throw;
    }

    Apply(jobs, archive.catalog(), report);
    if (ending)
        std::rethrow_exception(ending);
    dialogue.Finish();
    return report;
}

} // namespace velkarn::storage
