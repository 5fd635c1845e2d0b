#pragma once

#include "browser/core/document_dialogs.h"
#include "components/storage_items.h"
#include "suite/prompts.h"

namespace velkarn::browser {

/// One batch of moves inside a storage, with its "all" answers. It works on the engine alone, so that the
/// model shows only what has really happened once it is refreshed.
class ItemMover {
public:
    explicit ItemMover(DocumentDialogs& dialogs) : dialogs_(dialogs) {}

    /// Cancel says so once and leaves the rest where it is.
    void Move(const Objects& objects, IEncryptedDirectory& destination);
    bool changed() const { return changed_; }

private:
    void MoveAll(std::vector<IEncryptedDirectory*> folders, const std::vector<IEncryptedFile*>& files,
                 IEncryptedDirectory& destination);
    void MoveFile(IEncryptedFile& file, IEncryptedDirectory& destination);
    void MoveFolder(IEncryptedDirectory& folder, IEncryptedDirectory& destination);
    void Merge(IEncryptedDirectory& folder, IEncryptedDirectory& into);

    /// Both answer Replace, Skip, Rename or Versioned, and throw user_abort for Cancel.
    ReplaceButton AskAboutFiles(const IEncryptedFile& moving, const IEncryptedFile& existing);
    ReplaceButton AskAboutKinds(const char* line1_key, const char* line2_key, const xstring& name);
    /// Carries out an answer: changes `name` or deletes its holder. False for Skip.
    bool Settle(ReplaceButton answer, xstring& name, IEncryptedDirectory& destination);
    void MoveAs(const IEncryptedItem& item, const xstring& name, IEncryptedDirectory& destination);

    DocumentDialogs& dialogs_;
    ReplaceButton answer_for_all_ = ReplaceButton::None;
    bool changed_ = false;
};

} // namespace velkarn::browser
