// The explorer's Cut, Copy, Paste and Delete.

#include "base/file_system.h"
#include "base/path.h"
#include "browser/core/messages.h"
#include "browser/operations/file_operations.h"
#include "browser/ui/explorer/explorer_view.h"
#include "browser/ui/explorer/open_documents.h"
#include "platform/xdg.h"
#include "ui/file_clipboard.h"
#include "ui/message_box.h"
#include "ui/runner.h"
#include "ui/text.h"

#include <QClipboard>
#include <QDateTime>
#include <QFile>
#include <QGuiApplication>

namespace velkarn::browser {
namespace {

bool AskAboutPaths(const char* question_key, const std::vector<xstring>& paths, const QuestionStyle& style)
{
    return AskYesNo(ToQt(ListPaths(GetMessageText(question_key), paths)), style);
}

/// Qt 6.4 records the path unescaped, so a name with "%" or a line break would be put back under another.
void RewriteTrashRecord(const xstring& in_trash, const QByteArray& origin)
try {
    const xstring record =
        JoinPath(ParentDir(ParentDir(in_trash)), u"info/" + GetFileName(in_trash) + u".trashinfo");
    const QByteArray text = "[Trash Info]\nPath=" + origin.toPercentEncoding("/") + "\nDeletionDate=" +
                            QDateTime::currentDateTime().toString(Qt::ISODate).toLatin1() + '\n';
    FileSave(record, AsBytes(text.toStdString()));
} catch (const generic_error&) {
    // The file is in the trash all the same, under Qt's record.
}

bool MoveToTrash(const xstring& path)
{
    const QByteArray bytes = QByteArray::fromStdString(path.native());
    QString in_trash;
    // Qt would spell a name that is not UTF-8 differently, and so might take another file.
    if (QFile::encodeName(ToQt(path)) != bytes || !QFile::moveToTrash(ToQt(path), &in_trash))
        return false;
    if (bytes.contains('%') || bytes.contains('\n') || bytes.contains('\\'))
        RewriteTrashRecord(FromQt(in_trash), bytes);
    return true;
}

/// Returns those that the trash would not take.
std::vector<xstring> TrashPaths(std::vector<xstring> paths)
{
    const auto working = ShowWorking("BROWSER.DELETING");
    try {
        DirCreate(xstring::from_native(platform::DataHome()), kPrivateFolderMode);
    } catch (const generic_error&) {
        // Another volume's trash may still do.
    }
    std::erase_if(paths, MoveToTrash);
    return paths;
}

void DeleteFromDisk(std::vector<xstring> paths, bool for_good)
{
    RequireNoOpenDocument(paths);
    if (!for_good) {
        if (!AskAboutPaths("BROWSER.QUESTION_TRASH", paths, {}))
            return;
        paths = RunLong([&] { return TrashPaths(paths); });
    }
    const char* question = for_good ? "BROWSER.QUESTION_DELETE_FOR_GOOD" : "BROWSER.QUESTION_CANT_TRASH";
    if (!paths.empty() && AskAboutPaths(question, paths, {.severity = Severity::Warning, .default_no = true}))
        RunLong([&] { DeletePaths(paths); });
}

void PasteInto(xstring folder)
{
    QClipboard* clipboard = QGuiApplication::clipboard();
    const bool cut = IsCut(clipboard->mimeData());
    const std::vector<xstring> paths = PathsFromElsewhere(FilePathsOf(clipboard->mimeData()), folder);
    if (paths.empty())
        return;
    if (cut)
        RequireNoOpenDocument(paths);
    if (RunLong([&] { return cut ? MovePaths(paths, folder) : CopyPaths(paths, folder); }) && cut)
        clipboard->clear();
}

} // namespace

void CExplorerView::BindFileCommands()
{
    // The places at the top are not for moving or deleting.
    const auto removable = [this] { return selection_.items > 0 && !folder_.empty(); };
    const auto paste = [this] {
        PasteInto(folder_);
        FillList();
    };
    const auto remove = [this] {
        DeleteFromDisk(SelectedPaths(), QGuiApplication::keyboardModifiers() & Qt::ShiftModifier);
        FillList();
    };
    Bind(
        Command::Cut, [this] { PutOnClipboard(true); }, removable);
    Bind(
        Command::Copy, [this] { PutOnClipboard(false); }, [this] { return selection_.items > 0; });
    Bind(Command::Paste, paste,
         [this] { return !folder_.empty() && HasFilePaths(QGuiApplication::clipboard()->mimeData()); });
    Bind(Command::DeleteFromDisk, remove, removable);
    connect(QGuiApplication::clipboard(), &QClipboard::dataChanged, this, [this] {
        cut_.clear();
        RedrawItems();
    });
}

void CExplorerView::PutOnClipboard(bool cut)
{
    const std::vector<xstring> paths = SelectedPaths();
    QGuiApplication::clipboard()->setMimeData(NewFileMimeData(paths, cut ? Transfer::Move : Transfer::Copy));
    if (cut)
        cut_.insert(paths.begin(), paths.end());
    RedrawItems();
}

} // namespace velkarn::browser
