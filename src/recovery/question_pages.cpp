#include "recovery/question_pages.h"

#include "base/file_system.h"
#include "base/path.h"
#include "recovery/parameter_grid.h"
#include "recovery/scan/key_acquisition.h"
#include "ui/dialogs.h"
#include "ui/file_chooser.h"
#include "ui/guard.h"
#include "ui/message_box.h"
#include "ui/runner.h"
#include "ui/text.h"

#include <QBoxLayout>
#include <QLineEdit>
#include <QPushButton>

namespace velkarn::recovery {
namespace {

using Browse = std::function<std::optional<xstring>(const xstring& current)>;

/// A prompt above an edit and its browse button, which is named NAME + "Browse".
QLineEdit* AddPathField(QVBoxLayout& layout, const char* name, const QString& prompt, Browse browse)
{
    auto* edit = Named(new QLineEdit, name);
    auto* label = PlainLabel(prompt);
    label->setBuddy(edit);
    auto* button = new QPushButton(Text("UI.BROWSE"));
    button->setObjectName(QString(name) + "Browse");
    button->setAutoDefault(false);
    QObject::connect(button, &QPushButton::clicked, edit, Guard([=] {
                         if (const auto path = browse(FromQt(edit->text())))
                             edit->setText(ToQt(*path));
                     }));

    auto* row = new QHBoxLayout;
    row->addWidget(edit);
    row->addWidget(button);
    layout.addSpacing(label->fontMetrics().height());
    layout.addWidget(label);
    layout.addLayout(row);
    return edit;
}

std::optional<xstring> ChooseDamagedFile(const xstring& current)
{
    return ChooseFileToOpen({.title = Text("BROWSER.OPEN_CONTAINER"),
                             .filters = {{Text("VR.ALL_VELKARN_FILES"), "*.edc *.ebk *.efs"},
                                         {Text("VR.CONTAINERS"), "*.edc"},
                                         {Text("VR.BACKUPS"), "*.ebk"},
                                         {Text("VR.FILESETS"), "*.efs"}},
                             .start = current,
                             .extension_from_filter = true});
}

std::optional<xstring> ChooseTargetFolder(const xstring& current)
{
    return ChooseFolder(Text("RECOVERY.TARGET_FOLDER_TITLE"), current);
}

bool Refuse(QLineEdit& field, const QString& reason)
{
    ShowError(reason, Text("RECOVERY.TITLE"));
    field.setFocus();
    return false;
}

} // namespace

CStartPage::CStartPage(WizardState& state) : state_(state)
{
    setObjectName("startPage");
    setTitle(Text("RECOVERY.START_TITLE"));
    setSubTitle(Text("RECOVERY.START_SUBTITLE"));
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(WrappedLabel(Text("RECOVERY.WELCOME_TEXT")));
    path_ = AddPathField(*layout, "damagedFile", Text("RECOVERY.FILE_NAME_PROMPT"), ChooseDamagedFile);
}

bool CStartPage::validatePage()
{
    const xstring path = FromQt(path_->text());
    if (path.empty() || !PathExists(path))
        return Refuse(*path_, Text("RECOVERY.ERR_NO_CONTAINER"));
    state_.damaged_file = NormalPath(path);

    // Without a head, the search for the parameters reads the whole file.
    const auto working = GetPrompts().OpenWorkingBox(GetMessageText("RECOVERY.READING_PARAMETERS"));
    parameters_read_ =
        RunLong([this] { return ReadContainerParameters(state_.damaged_file, state_.parameters); });
    return true;
}

CComponentsPage::CComponentsPage(WizardState& state) : grid_(new CPropList(state.parameters.algorithms))
{
    setObjectName("componentsPage");
    setTitle(Text("RECOVERY.COMPONENTS_TITLE"));
    setSubTitle(Text("RECOVERY.COMPONENTS_SUBTITLE"));
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(WrappedLabel(Text("RECOVERY.COMPONENTS_PROMPT")));
    layout->addWidget(grid_, 1);
}

void CComponentsPage::initializePage()
{
    grid_->Refresh();
}

CTargetDirPage::CTargetDirPage(WizardState& state)
    : state_(state), warning_(WrappedLabel({}, "passwordWarning"))
{
    setObjectName("targetPage");
    setTitle(Text("RECOVERY.TARGET_DIR_TITLE"));
    setSubTitle(Text("RECOVERY.TARGET_DIR_SUBTITLE"));
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(WrappedLabel(Text("RECOVERY.TARGET_DIR_PAGE_TEXT")));
    folder_ = AddPathField(*layout, "targetFolder", Text("RECOVERY.TARGET_DIR_PROMPT"), ChooseTargetFolder);
    layout->addSpacing(fontMetrics().height());
    layout->addWidget(warning_);
}

void CTargetDirPage::initializePage()
{
    const ContainerParameters& parameters = state_.parameters;
    const bool key_known = parameters.is_format8() || !parameters.key_kind.is_null();
    // A key that is right for this file but not for the lender would otherwise be called wrong, unexplained.
    const bool borrowed = !parameters.key_source.empty() && parameters.key_source != state_.damaged_file;
    warning_->setText(!key_known ? Text("RECOVERY.PASSWORD_WARNING")
                      : borrowed ? Text("RECOVERY.KEY_BORROWED", parameters.key_source)
                                 : QString());
}

bool CTargetDirPage::validatePage()
{
    const xstring folder = FromQt(folder_->text());
    if (folder.empty() || !DirExists(folder))
        return Refuse(*folder_, Text("RECOVERY.ERR_NO_TARGET_DIR"));
    state_.target_folder = WithoutTrailingSlash(NormalPath(folder));

    auto key = RunLong([this] { return AcquireKey(state_.parameters, GetFileName(state_.damaged_file)); });
    if (key)
        state_.key = std::move(*key);
    return key.has_value();
}

} // namespace velkarn::recovery
