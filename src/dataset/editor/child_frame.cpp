#include "dataset/editor/child_frame.h"

#include "base/error.h"
#include "base/file_system.h"
#include "base/path.h"
#include "dataset/editor/backup_props.h"
#include "dataset/editor/dataset_dialogs.h"
#include "dataset/editor/file_list.h"
#include "dataset/editor/filter_list_view.h"
#include "dataset/editor/legend_view.h"
#include "dataset/editor/mark_icons.h"
#include "dataset/editor/settings.h"
#include "ui/dialogs.h"
#include "ui/folder_tree.h"
#include "ui/guard.h"
#include "ui/message_box.h"
#include "ui/runner.h"
#include "ui/statistics/statistics_dialog.h"
#include "ui/text.h"

#include <QTabWidget>
#include <QVBoxLayout>

namespace velkarn::dastrel {
namespace {

using platform::FileKind;

struct PaneSize {
    const char16_t* name;
    int usual;

    int Read() const { return std::max(1, DastrelSettings().GetInt(u"Main View", name, usual)); }
    void Write(int size) const { DastrelSettings().WriteInt(u"Main View", name, size); }
};

constexpr PaneSize kTreeWidth{u"Tree Width", 200};
constexpr PaneSize kTreeMinWidth{u"Tree Min Width", 66};
constexpr PaneSize kListHeight{u"List Height", 360};
constexpr PaneSize kListMinHeight{u"List Min Height", 90};

} // namespace

int FitListHeight(int wanted, int height)
{
    const int most = height - height / 4;
    return wanted <= most ? wanted : std::max(most, kListMinHeight.usual);
}

CChildFrame::CChildFrame(std::unique_ptr<CDastrelDoc> document)
    : document_(std::move(document)), tree_(new FolderTree({.follow_selection = true})),
      list_(new CFileList({
          .mark_of = [this](const FileEntry& entry) { return MarkOf(entry.path, entry.kind); },
          .on_mark_clicked =
              [this](const FileEntry& entry) {
                  if (entry.kind == FileKind::Special)
                      return;
                  document_->CycleSelection(entry.path, entry.kind);
                  list_->RefreshMarks();
                  tree_->RefreshMarks();
              },
          .on_folder_opened = [this](const xstring& folder) { tree_->SelectFolder(folder); },
      })),
      right_(new QSplitter(Qt::Vertical)), properties_(Named(new QTabWidget, "properties"))
{
    setObjectName("documentWindow");
    auto* left = new QWidget(this);
    auto* column = new QVBoxLayout(left);
    column->setContentsMargins({});
    column->setSpacing(handleWidth());
    column->addWidget(tree_, 1);
    column->addWidget(new CLegendView);
    addWidget(right_);
    right_->addWidget(list_);
    right_->addWidget(properties_);
    for (QSplitter* splitter : {static_cast<QSplitter*>(this), right_}) {
        splitter->setChildrenCollapsible(false);
        splitter->setStretchFactor(1, 1);
    }
    setFocusProxy(tree_);
    AddPropertyTabs();

    tree_->SetMarks([this](const xstring& folder) { return MarkOf(folder, FileKind::Folder); },
                    [this](const xstring& folder) {
                        document_->CycleSelection(folder, FileKind::Folder);
                        list_->RefreshMarks();
                    });
    tree_->OnFolderChanged([this](const xstring& folder) { list_->ShowFolder(folder); });
    list_->ShowFolder(tree_->CurrentFolder());
}

CChildFrame::~CChildFrame()
{
    if (laid_out_)
        SavePaneSizes();
    // The panes refer to the document, which goes before the base class would delete them.
    document_->OnTitleChanged({});
    tree_->OnFolderChanged({});
    while (count() > 0)
        delete widget(0);
}

void CChildFrame::AddPropertyTabs()
{
    if (auto* backup = dynamic_cast<CBackupDoc*>(document_.get())) {
        grid_ = new CBackupProps(*backup);
        properties_->addTab(grid_, Text("DASTREL.TAB_PROPERTIES"));
    }
    properties_->addTab(new CFilterListView("includes", *document_, document_->include_masks()),
                        Text("DASTREL.TAB_INCLUDES"));
    properties_->addTab(new CFilterListView("excludes", *document_, document_->exclude_masks()),
                        Text("DASTREL.TAB_EXCLUDES"));
}

QIcon CChildFrame::MarkOf(const xstring& path, FileKind kind)
{
    try {
        if (kind != FileKind::Special)
            return MarkIcon(document_->GetSelectionState(path, kind));
    } catch (const generic_error& error) {
        // The box waits until the view that asked has finished filling itself.
        if (reported_.insert(path).second)
            PostToGui(this, [text = ToQt(error.message())] { ShowError(text); });
    }
    return BlankMarkIcon();
}

void CChildFrame::showEvent(QShowEvent* event)
{
    QSplitter::showEvent(event);
    // The window gets its size only after it has been shown.
    if (!laid_out_)
        PostToGui(this, [this] { RestorePaneSizes(); });
}

void CChildFrame::RestorePaneSizes()
{
    laid_out_ = true;
    const int tree_width = kTreeWidth.Read();
    widget(0)->setMinimumWidth(std::min(kTreeMinWidth.Read(), tree_width));
    setSizes({tree_width, std::max(1, width() - handleWidth() - tree_width)});

    const int list_height = FitListHeight(kListHeight.Read(), height());
    list_->setMinimumHeight(std::min(kListMinHeight.Read(), list_height));
    right_->setSizes({list_height, std::max(1, height() - right_->handleWidth() - list_height)});
}

void CChildFrame::SavePaneSizes() const
{
    kTreeWidth.Write(widget(0)->width());
    kTreeMinWidth.Write(widget(0)->minimumWidth());
    kListHeight.Write(list_->height());
    kListMinHeight.Write(list_->minimumHeight());
}

void CChildFrame::NextPane(int step)
{
    const QList<QWidget*> panes{tree_, list_, properties_};
    const QWidget* focused = focusWidget();
    const qsizetype current = list_->isAncestorOf(focused) ? 1 : properties_->isAncestorOf(focused) ? 2 : 0;
    panes[(current + step + panes.size()) % panes.size()]->setFocus();
}

void CChildFrame::CommitEdits()
{
    if (grid_)
        grid_->CommitEdits();
}

bool CChildFrame::SaveTo(const xstring& path)
{
    return RunGuarded([&] {
        if (grid_)
            grid_->CheckKeyMaterial();
        document_->Save(path);
        if (grid_)
            grid_->ShowTarget();
    });
}

bool CChildFrame::Save()
{
    CommitEdits();
    return document_->path().empty() ? SaveAs() : SaveTo(document_->path());
}

bool CChildFrame::SaveAs()
{
    CommitEdits();
    const auto path = AskWhereToSave(document_->kind(), document_->name());
    return path && SaveTo(*path);
}

bool CChildFrame::SaveModified()
{
    CommitEdits();
    if (!document_->IsModified())
        return true;
    // Without Cancel, dismissing the box would throw the changes away.
    const Answer answer = Ask(Text("DASTREL.SAVE_PROMPT", document_->name()), Choices::YesNoCancel);
    return answer == Answer::No || (answer == Answer::Yes && SaveAs());
}

void CChildFrame::SaveUnattended()
{
    CommitEdits();
    if (!document_->IsModified())
        return;
    xstring path = document_->path();
    if (path.empty()) {
        path = dslib::DatasetPath(document_->kind(), document_->name());
        for (int number = 2; PathExists(path); ++number)
            path = dslib::DatasetPath(document_->kind(), Format(u"%s (%d)", document_->name(), number));
    }
    document_->Save(path);
}

bool CChildFrame::SaveIntoFilesetFolder()
{
    if (document_->path().empty() ||
        !IsSameFile(ParentDir(document_->path()),
                    ParentDir(dslib::DatasetPath(document_->kind(), document_->name()))))
        return SaveAs();
    return !document_->IsModified() || Save();
}

void CChildFrame::CalcSize()
{
    // A copy, since the worker reads it while marks may be refreshed.
    ShowStatisticsDialog(dslib::Selection(document_->selection()), {.keep_open = true});
}

void CChildFrame::Encrypt()
{
    CommitEdits();
    // Half of a two-part key would be taken for the whole.
    if (grid_)
        grid_->CheckKeyMaterial();
    if (document_->kind() == dslib::DatasetFile::FilesetScript && !SaveIntoFilesetFolder())
        return;
    const auto files = ShowStatisticsDialog(dslib::Selection(document_->selection()));
    if (!files)
        return;
    try {
        RunLong([&] { document_->Encrypt(*files); });
    } catch (const user_abort& abort) {
        // Silence would look like success.
        ShowError(ToQt(abort.message()));
    }
    tree_->Refresh();
}

} // namespace velkarn::dastrel
