// Commands that change the items inside the storage.

#include "browser/core/browser_doc.h"
#include "browser/core/item_mover.h"
#include "browser/core/messages.h"

namespace velkarn::browser {
namespace {

bool DiffersBeyondCase(const xstring& first, const xstring& second)
{
    return xstring_nocase(first) != second.view();
}

} // namespace

std::optional<xstring> CBrowserDoc::AskItemName(const char* title_key, xstring name,
                                                const CEncryptedFolder& parent, const xstring& present_name)
{
    while (auto typed = dialogs_.AskItemName(GetMessageText(title_key), name)) {
        name = std::move(*typed);
        if (!present_name.empty() && (name == present_name || xstring(name).trim() == present_name))
            break;
        const std::optional<xstring> accepted = AcceptTypedName(name);
        if (accepted && !parent.FindName(*accepted))
            return accepted;
        if (accepted)
            Tell(GetMessageText("BROWSER.ERR_NAME_EXISTS"), Severity::Error);
    }
    return std::nullopt;
}

void CBrowserDoc::OnEditNewFolder()
{
    RunCommand(Effect::Changes, [&] {
        const auto name = AskItemName("BROWSER.NEW_FOLDER_TITLE",
                                      GetMessageText("BROWSER.NEW_FOLDER_DEFAULT_NAME"), *current_);
        if (!name)
            return;
        ChangeContents([&] { current_->engine_directory().GetSubdirectory(*name, IfMissing::Create); });
        SelectNames({*name});
    });
}

void CBrowserDoc::RenameItem(CEncryptedObject& object)
{
    RunCommand(Effect::Changes, [&] {
        const auto name =
            AskItemName("BROWSER.RENAME_ITEM_TITLE", object.name(), *object.parent(), object.name());
        if (!name)
            return;
        object.Rename(*name);
        ItemChanged(object);
    });
}

void CBrowserDoc::ItemChanged(CEncryptedObject& object)
{
    Notify([&](DocumentObserver& observer) { observer.OnItemChanged(object); });
    SetModified();
}

void CBrowserDoc::DeleteItems(const Objects& objects)
{
    if (objects.empty())
        return;
    RunCommand(Effect::Changes, [&] {
        const bool current_folder = objects.size() == 1 && objects.front() == current_;
        const char* question =
            current_folder ? "BROWSER.QUESTION_DELETE_FOLDER" : "BROWSER.QUESTION_DELETE_ITEMS";
        if (!Confirm(GetMessageText(question), Severity::Question))
            return;
        items_deleted_ = true;
        SetResults({}, false);
        ChangeContents([&] {
            for (const CEncryptedObject* object : objects)
                object->parent()->engine_directory().DeleteItem(object->name(), Contents::DeleteToo);
        });
    });
}

void CBrowserDoc::MoveItems(const Objects& objects)
{
    if (objects.empty())
        return;
    if (IsLegacyStorageId(info_.ids.handler))
        return Tell(GetMessageText("VR.ERR_NOT_SUPPORTED_FOR_LEGACY_CONTAINER"), Severity::Error);
    RunCommand(Effect::Changes, [&] {
        const CEncryptedFolder* destination = dialogs_.AskDestinationFolder(*this);
        // Into its own folder is no move; into itself, as from the tree, the mover refuses aloud.
        if (!destination || destination == objects.front()->parent())
            return;
        ItemMover mover(dialogs_);
        const auto follow = [&] {
            if (!mover.changed())
                return;
            SetResults({}, false);
            RefreshModel();
            SetModified();
        };
        try {
            mover.Move(objects, destination->engine_directory());
        } catch (...) {
            follow();
            throw;
        }
        follow();
    });
}

bool CBrowserDoc::CanComment(const CEncryptedObject& object) const
{
    if (object.kind() == ObjectKind::Target)
        return true;
    if (!Supports(storage_attribute::kDescriptions) &&
        !(object.IsFile() && Supports(storage_attribute::kKeywords)))
        return false;
    return CanEdit(object) || &object == current_ || !object.GetDescriptionText().empty();
}

void CBrowserDoc::EditComment(CEncryptedObject& object)
{
    RunCommand(Effect::Changes, [&] {
        if (object.kind() == ObjectKind::Target)
            return dialogs_.ShowProperties(*this, PropertiesPage::Descriptions);

        const CommentRequest request{
            .current = {xstring(object.description()).trim_and_collapse(), object.GetKeywordsText()},
            .description_enabled = Supports(storage_attribute::kDescriptions),
            .keywords_enabled = object.IsFile() && Supports(storage_attribute::kKeywords),
            .read_only = !CanEdit(object),
            .known_keywords = keywords_,
        };
        std::optional<ItemComment> edited = dialogs_.EditComment(request);
        if (!edited || request.read_only)
            return;
        if (request.description_enabled &&
            DiffersBeyondCase(edited->description.trim_and_collapse(), request.current.description)) {
            object.SetDescription(edited->description);
            ItemChanged(object);
        }
        const xstring keywords = JoinKeywords(ParseKeywords(edited->keywords));
        if (request.keywords_enabled && DiffersBeyondCase(keywords, request.current.keywords)) {
            object.AsFile()->SetKeywords(keywords);
            ItemChanged(object);
        }
    });
}

void CBrowserDoc::OnFileProperties()
{
    RunCommand(Effect::Reads, [&] { dialogs_.ShowProperties(*this, PropertiesPage::General); });
}

void CBrowserDoc::SetDescriptions(const xstring& comment, const xstring& description)
{
    RunCommand(Effect::Changes, [&] {
        if (comment != info_.comment) {
            storage_->SetComment(comment);
            info_.comment = comment;
            SetModified();
        }
        if (description != info_.description) {
            storage_->SetDescription(description);
            info_.description = description;
            SetModified();
        }
    });
}

} // namespace velkarn::browser
