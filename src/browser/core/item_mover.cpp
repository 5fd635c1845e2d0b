#include "browser/core/item_mover.h"

#include "base/item_names.h"
#include "browser/core/encrypted_folder.h"
#include "browser/core/messages.h"
#include "suite/callbacks.h"

#include <algorithm>

namespace velkarn::browser {
namespace {

using enum ReplaceButton;

bool LiesWithin(const IEncryptedItem& item, const IEncryptedDirectory& folder)
{
    return &item == &folder || (item.GetDirectory() && LiesWithin(*item.GetDirectory(), folder));
}

IEncryptedDirectory* FindFolder(IEncryptedDirectory& parent, const xstring& name)
{
    return parent.GetSubdirectory(name, IfMissing::Null);
}

ReplaceButton Ask(ReplaceQuestion question)
{
    question.title = GetMessageText("ZAD.TITLE_NAME_CONFLICT");
    const ReplaceButton answer = ShowReplaceDialog(question);
    if (answer == Cancel || answer == None)
        throw user_abort();
    return answer;
}

void RefuseMoveIntoItself()
{
    Tell(GetMessageText("BROWSER.ERR_MOVING_TO_ITSELF"), Severity::Information);
}

} // namespace

void ItemMover::Move(const Objects& objects, IEncryptedDirectory& destination)
{
    std::vector<IEncryptedDirectory*> folders;
    std::vector<IEncryptedFile*> files;
    for (const CEncryptedObject* object : objects) {
        if (object->IsFile())
            files.push_back(&object->AsFile()->engine_file());
        else
            folders.push_back(&object->AsFolder()->engine_directory());
    }
    try {
        MoveAll(std::move(folders), files, destination);
    } catch (const user_abort&) {
        Tell(GetMessageText("COMMON.ABORTED"), Severity::Information);
    }
}

void ItemMover::MoveAll(std::vector<IEncryptedDirectory*> folders, const std::vector<IEncryptedFile*>& files,
                        IEncryptedDirectory& destination)
{
    for (IEncryptedFile* file : files)
        MoveFile(*file, destination);
    // A folder that merges with one above it pours its items among its own siblings, so those leave first.
    std::ranges::stable_partition(folders, [&](IEncryptedDirectory* folder) {
        const IEncryptedDirectory* namesake = FindFolder(destination, folder->GetName());
        return !namesake || !LiesWithin(*folder, *namesake);
    });
    for (IEncryptedDirectory* folder : folders)
        MoveFolder(*folder, destination);
}

void ItemMover::MoveFile(IEncryptedFile& file, IEncryptedDirectory& destination)
{
    // It would conflict with itself, and replacing would delete it.
    if (file.GetDirectory() == &destination)
        return;
    for (xstring name = file.GetName();;) {
        ReplaceButton answer;
        if (const IEncryptedFile* existing = destination.FindFile(name)) {
            answer = AskAboutFiles(file, *existing);
        } else if (const IEncryptedDirectory* folder = FindFolder(destination, name)) {
            answer = AskAboutKinds("ZAD.NAME_CONFLICT_FILE", "ZAD.NAME_CONFLICT_FILE_LINE_2", name);
            if (answer == Replace && LiesWithin(file, *folder))
                return RefuseMoveIntoItself();
        } else {
            return MoveAs(file, name, destination);
        }
        if (!Settle(answer, name, destination))
            return;
    }
}

void ItemMover::MoveFolder(IEncryptedDirectory& folder, IEncryptedDirectory& destination)
{
    // Else it would merge with itself.
    if (folder.GetDirectory() == &destination)
        return;
    if (LiesWithin(destination, folder))
        return RefuseMoveIntoItself();
    xstring name = folder.GetName();
    while (destination.FindFile(name)) {
        const auto answer =
            AskAboutKinds("ZAD.NAME_CONFLICT_FOLDER", "ZAD.NAME_CONFLICT_FOLDER_LINE_2", name);
        if (!Settle(answer, name, destination))
            return;
    }
    if (IEncryptedDirectory* namesake = FindFolder(destination, name))
        Merge(folder, *namesake);
    else
        MoveAs(folder, name, destination);
}

void ItemMover::Merge(IEncryptedDirectory& folder, IEncryptedDirectory& into)
{
    MoveAll(folder.GetDirectories(), folder.GetFiles(), into);
    if (folder.GetDirectories().empty() && folder.GetFiles().empty()) {
        folder.GetDirectory()->DeleteItem(folder.GetName());
        changed_ = true;
    }
}

ReplaceButton ItemMover::AskAboutFiles(const IEncryptedFile& moving, const IEncryptedFile& existing)
{
    ReplaceButton answer = answer_for_all_;
    if (answer == None) {
        answer = Ask(FileReplaceQuestion(
            {existing.GetName(), existing.GetTime().value_or(platform::Timestamp{}), existing.GetSize()},
            {moving.GetName(), moving.GetTime().value_or(platform::Timestamp{}), moving.GetSize()}));
    }
    if (answer == ReplaceAll || answer == ReplaceAllOlder || answer == SkipAll)
        answer_for_all_ = answer;
    switch (answer) {
    case ReplaceAll: return Replace;
    case SkipAll: return Skip;
    case ReplaceOlder:
    case ReplaceAllOlder: return existing.GetTime() < moving.GetTime() ? Replace : Skip;
    default: return answer;
    }
}

ReplaceButton ItemMover::AskAboutKinds(const char* line1_key, const char* line2_key, const xstring& name)
{
    return Ask({
        .line1 = GetMessageText(line1_key, name),
        .line2 = GetMessageText(line2_key, name),
        .buttons = {Replace, Skip, Rename, Versioned, None, Cancel},
    });
}

bool ItemMover::Settle(ReplaceButton answer, xstring& name, IEncryptedDirectory& destination)
{
    if (answer == Replace) {
        destination.DeleteItem(name, Contents::DeleteToo);
        changed_ = true;
    } else if (answer == Versioned) {
        name = VersionedName(name, [&](const xstring& candidate) {
            return destination.FindFile(candidate) || FindFolder(destination, candidate);
        });
    } else if (answer == Rename) {
        auto typed = dialogs_.AskItemName(GetMessageText("ZAD.RENAME_PROMPT"), name);
        if (typed && !typed->trim().empty())
            name = AcceptTypedName(*typed).value_or(name);
    }
    return answer != Skip;
}

void ItemMover::MoveAs(const IEncryptedItem& item, const xstring& name, IEncryptedDirectory& destination)
{
    item.GetDirectory()->MoveItem(item.GetName(), destination, name);
    changed_ = true;
}

} // namespace velkarn::browser
