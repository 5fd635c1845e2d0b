// The main window's menus, tool bar and keys.

#include "dataset/editor/child_frame.h"
#include "dataset/editor/dataset_dialogs.h"
#include "dataset/editor/dialog_parts.h"
#include "dataset/editor/logo_menu.h"
#include "dataset/editor/main_frame.h"
#include "ui/actions.h"
#include "ui/help.h"
#include "ui/text.h"
#include "ui/tip_dialog.h"

#include <QMenuBar>
#include <QTabWidget>

namespace velkarn::dastrel {
namespace {

const ActionSpec kNew{"new",
                      "MENU.FILE_NEW",
                      "document-new",
                      Qt::CTRL | Qt::Key_N,
                      "DASTREL.TIP_FILE_NEW",
                      "DASTREL.TOOLTIP_FILE_NEW"};
const ActionSpec kOpen{"open",
                       "MENU.FILE_OPEN",
                       "document-open",
                       Qt::CTRL | Qt::Key_O,
                       "DASTREL.TIP_FILE_OPEN",
                       "DASTREL.TOOLTIP_FILE_OPEN"};
const ActionSpec kClose{"close", "MENU.FILE_CLOSE", "document-close", Qt::CTRL | Qt::Key_W,
                        "DASTREL.TIP_FILE_CLOSE"};
const ActionSpec kSave{"save",
                       "MENU.FILE_SAVE",
                       "document-save",
                       Qt::CTRL | Qt::Key_S,
                       "DASTREL.TIP_FILE_SAVE",
                       "DASTREL.TOOLTIP_FILE_SAVE"};
const ActionSpec kSaveAs{"saveAs", "MENU.FILE_SAVE_AS", "document-save-as", {}, "DASTREL.TIP_FILE_SAVE_AS"};
const ActionSpec kExit{"exit", "MENU.FILE_EXIT", "application-exit", Qt::ALT | Qt::Key_X,
                       "DASTREL.TIP_FILE_EXIT"};
const ActionSpec kCalcSize{"calcSize", "DASTREL.TOOLS_CALC_SIZE",     "accessories-calculator",
                           {},         "DASTREL.TIP_TOOLS_CALC_SIZE", "DASTREL.TOOLTIP_TOOLS_CALC_SIZE"};
const ActionSpec kEncrypt{"encrypt", "DASTREL.TOOLS_ENCRYPT",     "encrypt",
                          {},        "DASTREL.TIP_TOOLS_ENCRYPT", "DASTREL.TOOLTIP_TOOLS_ENCRYPT"};
const ActionSpec kSettings{
    "settings", "MENU.TOOLS_SETTINGS", "preferences-system", {}, "DASTREL.TIP_TOOLS_SETTINGS"};
const ActionSpec kHelp{"helpContents", "MENU.HELP_CONTENTS", "help-contents", Qt::Key_F1,
                       "MENU.TIP_HELP_CONTENTS"};
const ActionSpec kTip{"helpTip", "MENU.HELP_TIP", "help-hint", {}, "MENU.TIP_HELP_TIP"};
const ActionSpec kNextPane{"nextPane", "DASTREL.NEXT_PANE", nullptr, Qt::Key_F6};
const ActionSpec kPreviousPane{"previousPane", "DASTREL.PREVIOUS_PANE", nullptr, Qt::SHIFT | Qt::Key_F6};

} // namespace

void CMainFrame::AddCommands()
{
    const auto for_document = [this](const ActionSpec& spec,
                                     const std::function<void(CChildFrame&)>& command) {
        return document_commands_.emplace_back(
            AddAction(this, spec, [this, command] { command(*ActiveChild()); }));
    };
    QAction* create = AddAction(this, kNew, [this] { OnFileNew(); });
    QAction* open = AddAction(this, kOpen, [this] {
        if (const auto path = AskScriptToOpen())
            OpenDocumentFile(*path);
    });
    save_ = for_document(kSave, &CChildFrame::Save);
    QAction* calc_size = for_document(kCalcSize, &CChildFrame::CalcSize);
    QAction* encrypt = for_document(kEncrypt, &CChildFrame::Encrypt);
    for_document(kNextPane, [](CChildFrame& child) { child.NextPane(1); });
    for_document(kPreviousPane, [](CChildFrame& child) { child.NextPane(-1); });

    auto* file = new LogoMenu(Text("MENU.FILE"), this);
    menuBar()->addMenu(file);
    AddItems(file, {create, open,
                    for_document(kClose, [this](CChildFrame&) { CloseDocument(tabs_->currentIndex()); }),
                    save_, for_document(kSaveAs, &CChildFrame::SaveAs), kSeparator});
    recent_.AddToMenu(file, [this](const xstring& path) { OpenDocumentFile(path); });
    AddItems(file, {kSeparator, AddAction(this, kExit, [this] { close(); })});

    AddMenu(menuBar(), "MENU.TOOLS",
            {calc_size, encrypt, kSeparator, AddAction(this, kSettings, [this] { OnToolsSettings(); })});
    AddHelpLinksAndAbout(AddMenu(menuBar(), "MENU.HELP",
                                 {AddAction(this, kHelp, [] { ShowHelp(kDastrelHelpPage); }),
                                  AddAction(this, kTip, ShowTipOfTheDay), kSeparator}));
    AddToolBar(this, "toolBar", {create, open, save_, kSeparator, calc_size, encrypt});
}

} // namespace velkarn::dastrel
