#include "support/browser/document_test.h"

#include "base/file_system.h"
#include "base/path.h"
#include "platform/file_io.h"
#include "platform/run_mark.h"
#include "platform/xdg.h"
#include "suite/catalogue.h"
#include "suite/folders.h"

#include <utime.h>

namespace test {

std::optional<xstring> ScriptedDialogs::AskItemName(const xstring&, const xstring&)
{
    if (names.empty())
        return std::nullopt;
    const xstring name = names.front();
    names.pop_front();
    return name;
}

namespace {

xstring RecordFolder()
{
    return GetSettingsDir(OptionLayer::User) + u"Plaintext Folders";
}

} // namespace

int EndRecordedRun()
{
    // Never on record, so ended.
    constexpr std::string_view kEndedRun = "0123456789abcdef";
    const std::string& mark = platform::ThisRunMark();
    int ended = 0;
    for (const xstring& name : PlaintextRecords()) {
        const std::string old_name = name.native();
        if (!old_name.starts_with(mark))
            continue;
        const std::string folder = RecordFolder().native() + '/';
        EXPECT_TRUE(platform::Rename(folder + old_name,
                                     folder + std::string(kEndedRun) + old_name.substr(mark.size())));
        ++ended;
    }
    return ended;
}

Names PlaintextRecords()
{
    Names names;
    if (DirExists(RecordFolder()))
        for (const DirEntry& entry : ListDir(RecordFolder()))
            names.push_back(entry.name);
    return names;
}

void WriteTree(const std::string& root, const Tree& tree)
{
    MakeDirs(root);
    for (const auto& [path, contents] : tree)
        contents == "<folder>" ? MakeDirs(root + '/' + path) : WriteFile(root + '/' + path, contents);
}

void MakeOld(const std::string& path)
{
    const utimbuf times{1000, 1000};
    ASSERT_EQ(utime(path.c_str(), &times), 0);
}

void InstallEditor(const std::string& script)
{
    const std::string program = platform::DataHome() + "/my editor.sh";
    WriteFile(program, script);
    WriteFile(platform::DataHome() + "/applications/editor.desktop",
              "[Desktop Entry]\nType=Application\nName=Editor\nExec=sh \"" + program + "\" %f\n");
    WriteFile(platform::ConfigHome() + "/mimeapps.list",
              "[Default Applications]\ntext/plain=missing.desktop;editor.desktop;\n");
}

CEncryptedObject& ObjectAt(CEncryptedFolder& folder, const xstring& path)
{
    CEncryptedObject* object = &folder;
    for (const xstring& name : path.split(u"/")) {
        object = object->IsFile() ? nullptr : object->AsFolder()->FindName(name);
        if (!object)
            throw app_error(u"The document has no %s", path);
    }
    return *object;
}

void DocumentTest::OpenWith(const Tree& tree)
{
    doc_.reset();
    DeleteTree(Path(path_));
    const TempDir sources;
    WriteTree(sources.path(), tree);
    std::vector<std::string> paths;
    for (const DirEntry& entry : ListDir(Path(sources.path())))
        paths.push_back(sources / entry.name.native());
    Store(path_, paths);
    ASSERT_TRUE(Open());
}

bool DocumentTest::Open(bool read_only)
{
    doc_.reset();
    if (path_.ends_with(".edc"))
        doc_ = std::make_unique<CContainerDoc>(dialogs_);
    else
        doc_ = std::make_unique<CBackupDoc>(dialogs_);
    return doc_->OnOpenDocument(Path(path_), PasswordKey(), read_only);
}

Tree DocumentTest::StoredFiles()
{
    Tree tree = StoredTree(path_);
    std::erase_if(tree, [](const auto& entry) { return entry.second == "<folder>"; });
    return tree;
}

testing::AssertionResult DocumentTest::WasTold(const char* key)
{
    const Names told = std::exchange(prompts_.messages, {});
    if (told.size() == 1 && told.front().contains(GetMessageText(key)))
        return testing::AssertionSuccess();
    return testing::AssertionFailure() << "told: " << Join(told, u" | ");
}

} // namespace test
