// The second window's lists: filtered, duplicate and deleted files.

#include "browser/core/browser_doc.h"
#include "browser/core/messages.h"

#include <set>
#include <unordered_map>
#include <utility>

namespace velkarn::browser {
namespace {

struct DeletedFile {
    IEncryptedFile* file;
    bool replaced; ///< A file of that name is still there.
};

void CollectDeleted(const IEncryptedDirectory& directory, std::vector<DeletedFile>& found)
{
    const std::vector<IEncryptedFile*> files = directory.GetFiles();
    std::set<xstring> present;
    for (const IEncryptedFile* file : files) {
        if (!file->IsDeleted())
            present.insert(file->GetName());
    }
    for (IEncryptedFile* file : files) {
        if (file->IsDeleted())
            found.push_back({file, present.contains(file->GetName())});
    }
    for (const IEncryptedDirectory* subdirectory : directory.GetDirectories())
        CollectDeleted(*subdirectory, found);
}

} // namespace

void CBrowserDoc::ForEachFile(const std::function<void(CEncryptedFile&)>& visit) const
{
    for (const auto& target : targets_)
        target->ForEachFileBelow(visit);
}

void CBrowserDoc::OnViewFilter()
{
    RunCommand(Effect::Reads, [&] {
        FilterRequest request{
            .criteria = normal_mode_ ? criteria_ : FilterCriteria(),
            .scope_enabled = normal_mode_,
            .can_refilter = !results_.empty(),
            .keywords_supported = Supports(storage_attribute::kKeywords),
            .known_keywords = keywords_,
            .count_files = [this](const xstring& keyword) { return CountNamed(keyword); },
        };
        request.criteria.scope = criteria_.scope;
        const std::optional<FilterChoice> choice = dialogs_.AskFilter(request);
        if (!choice)
            return;
        criteria_ = choice->criteria;
        ShowResults([&] { return CollectFiltered(choice->refilter); }, choice->refilter && results_deleted_);
    });
}

Files CBrowserDoc::CollectFiltered(bool among_results) const
{
    const FileFilter filter(criteria_);
    Files found;
    const auto test = [&](CEncryptedFile& file) {
        if (filter.Passes(file))
            found.push_back(&file);
    };
    if (among_results) {
        for (CEncryptedFile* file : results_)
            test(*file);
    } else if (criteria_.scope == FilterScope::CurrentFolder) {
        for (const auto& file : current_->files())
            test(*file);
    } else if (criteria_.scope == FilterScope::CurrentSubtree) {
        current_->ForEachFileBelow(test);
    } else {
        ForEachFile(test);
    }
    return found;
}

void CBrowserDoc::OnViewFindDuplicates()
{
    const auto collect = [&] {
        Files found;
        std::unordered_map<xstring, CEncryptedFile*> unlisted_first_holder;
        ForEachFile([&](CEncryptedFile& file) {
            const auto [entry, is_first] =
                unlisted_first_holder.emplace(xstring(file.name()).make_lower(), &file);
            if (is_first)
                return;
            if (entry->second)
                found.push_back(std::exchange(entry->second, nullptr));
            found.push_back(&file);
        });
        return found;
    };
    RunCommand(Effect::Reads, [&] { ShowResults(collect, false); });
}

void CBrowserDoc::OnViewShowDeleted()
{
    std::vector<std::unique_ptr<CEncryptedFile>> objects;
    const auto collect = [&] {
        std::vector<DeletedFile> deleted;
        const ScopedModeWord listing(*storage_, ModeWord::ListDeleted);
        for (const auto& target : targets_)
            CollectDeleted(target->engine_directory(), deleted);
        Files found;
        for (const DeletedFile& file : deleted) {
            found.push_back(
                objects.emplace_back(std::make_unique<CEncryptedFile>(nullptr, *this, *file.file)).get());
            if (file.replaced)
                found.back()->MarkReplaced();
        }
        return found;
    };
    RunCommand(Effect::Reads, [&] {
        // The earlier objects go only after the view has let go of them.
        if (ShowResults(collect, true))
            deleted_files_ = std::move(objects);
    });
}

bool CBrowserDoc::ShowResults(const std::function<Files()>& collect, bool deleted)
{
    Files found;
    dialogs_.RunLong([&] {
        const auto working = ShowWorking("BROWSER.FILTERING");
        found = collect();
    });
    if (found.empty()) {
        Tell(GetMessageText("BROWSER.WARN_FILTERED_OUT"), Severity::Warning);
        return false;
    }
    SetResults(std::move(found), deleted);
    SetNormalMode(false);
    return true;
}

void CBrowserDoc::SetResults(Files results, bool deleted)
{
    if (results.empty() && results_.empty())
        return;
    results_ = std::move(results);
    results_deleted_ = deleted;
    Notify(&DocumentObserver::OnResultsChanged);
    if (results_.empty())
        SetNormalMode(true);
}

void CBrowserDoc::SetNormalMode(bool normal)
{
    if (std::exchange(normal_mode_, normal) != normal)
        Notify(&DocumentObserver::OnViewModeChanged);
}

void CBrowserDoc::LocateItem(CEncryptedObject& object)
{
    if (!object.parent())
        return;
    SetCurrentFolder(*object.parent());
    SetNormalMode(true);
    Notify([&](DocumentObserver& observer) { observer.OnSelectItems({&object}); });
}

std::size_t CBrowserDoc::CountNamed(const xstring& keyword) const
{
    const xstring_nocase wanted = keyword;
    std::size_t count = 0;
    ForEachFile([&](const CEncryptedFile& file) {
        count += wanted.empty() ? file.keywords().empty() : file.keywords().contains(wanted);
    });
    return count;
}

} // namespace velkarn::browser
