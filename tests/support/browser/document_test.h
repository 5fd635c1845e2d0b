#pragma once

#include "browser/core/backup_doc.h"
#include "browser/core/container_doc.h"
#include "support/prompts/scripted_prompts.h"
#include "support/storage/storages.h"

#include <gtest/gtest.h>

namespace test {

using namespace velkarn;
using namespace velkarn::browser;
using Tree = std::map<std::string, std::string>;
using Names = std::vector<xstring>;

/// Answers as its members say; what is not set is cancelled.
class ScriptedDialogs : public DocumentDialogs {
public:
    std::deque<xstring> names;
    CEncryptedFolder* destination = nullptr;
    std::optional<xstring> decrypt_folder;
    std::optional<ItemSelection> selection;
    std::optional<ItemComment> comment;
    std::optional<FilterChoice> filter;

    std::optional<xstring> AskItemName(const xstring&, const xstring&) override;
    CEncryptedFolder* AskDestinationFolder(const CBrowserDoc&) override { return destination; }
    std::optional<xstring> AskDecryptFolder() override { return decrypt_folder; }
    std::optional<ItemSelection> SelectItems(const ItemSelectorRequest&) override { return selection; }
    std::optional<ItemComment> EditComment(const CommentRequest&) override { return comment; }
    std::optional<FilterChoice> AskFilter(const FilterRequest&) override { return filter; }
    void ShowProperties(CBrowserDoc&, PropertiesPage) override {}
    void RunLong(const std::function<void()>& call) override { call(); }
};

/// Creates the files below `root`; the contents "<folder>" make an empty folder.
void WriteTree(const std::string& root, const Tree& tree);
/// Gives a file the same time long past.
void MakeOld(const std::string& path);
/// Makes a shell script the default program for plain text.
void InstallEditor(const std::string& script);
/// Hands the folders of decrypted copies that this run has on record to a run that has ended, as if it had
/// been killed. Returns how many.
int EndRecordedRun();
/// The records of folders of decrypted copies that are left.
Names PlaintextRecords();
/// The object at a path below a folder; throws when there is none.
CEncryptedObject& ObjectAt(CEncryptedFolder& folder, const xstring& path);

/// A document over the real engine, without windows.
class DocumentTest : public testing::Test {
protected:
    /// Makes a container of these files and opens it.
    void OpenWith(const Tree& tree);
    bool Open(bool read_only = false);
    CEncryptedFolder& Root() { return *doc_->targets().front(); }
    CEncryptedObject& At(const xstring& path) { return ObjectAt(Root(), path); }
    /// The files that the closed storage holds, without its folders.
    Tree StoredFiles();
    /// Takes the boxes shown so far, and says whether there was just one, with the text of this key.
    testing::AssertionResult WasTold(const char* key);

    TempDir dir_;
    std::string path_ = dir_ / "test.edc";
    ScriptedPrompts prompts_;
    ScriptedDialogs dialogs_;
    std::unique_ptr<CBrowserDoc> doc_;
};

} // namespace test
