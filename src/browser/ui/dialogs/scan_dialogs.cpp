#include "browser/ui/dialogs/scan_dialogs.h"

#include "browser/core/scanner/scan_settings.h"
#include "browser/core/scanner/scanner.h"
#include "ui/actions.h"
#include "ui/dialogs.h"
#include "ui/file_chooser.h"
#include "ui/guard.h"
#include "ui/text.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QListWidget>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QTimer>
#include <QToolButton>

namespace velkarn::browser {
namespace {

constexpr int kScanPollMilliseconds = 200;
constexpr char16_t kLastListedFolder[] = u"Last folder to list";

void EditFolderList(const char* title_key, std::set<xstring>& folders)
{
    Dialog dialog("folderListDialog", Text(title_key));
    auto* list = Named(new QListWidget, "folders");
    for (const xstring& folder : folders)
        list->addItem(ToQt(folder));

    auto* add = NewToolButton("add", "list-add", Text("BROWSER.FOLDER_SCAN_LIST_TOOLTIP_PLUS_BUTTON"), [&] {
        const xstring last = BrowserSettings().GetString(kGeneralSection, kLastListedFolder);
        if (const auto folder = ChooseFolder(Text("BROWSER.FOLDER_SCAN_LIST_SELECT"), last)) {
            list->addItem(ToQt(*folder));
            BrowserSettings().WriteString(kGeneralSection, kLastListedFolder, *folder);
        }
    });
    auto* remove =
        NewToolButton("remove", "list-remove", Text("BROWSER.FOLDER_SCAN_LIST_TOOLTIP_MINUS_BUTTON"),
                      [&] { qDeleteAll(list->selectedItems()); });
    remove->setEnabled(false);
    QObject::connect(list, &QListWidget::itemSelectionChanged, remove,
                     [=] { remove->setEnabled(!list->selectedItems().isEmpty()); });

    auto* grid = new QGridLayout(&dialog);
    grid->addWidget(list, 0, 0, 2, 1);
    grid->addWidget(add, 0, 1);
    grid->addWidget(remove, 1, 1, Qt::AlignTop);
    grid->addWidget(DialogButtons(&dialog), 2, 0, 1, 2);
    dialog.resize(500, 300);
    if (dialog.exec() != QDialog::Accepted)
        return;
    folders.clear();
    for (int row = 0; row < list->count(); ++row)
        folders.insert(FromQt(list->item(row)->text()));
}

class COptionsScanningDialog final : public Dialog {
public:
    COptionsScanningDialog() : Dialog("scanningOptionsDialog", Text("BROWSER.OPTIONS_SCANNING_TITLE"))
    {
        auto* column = new QVBoxLayout(this);
        column->setSizeConstraint(QLayout::SetFixedSize);

        column->addWidget(NewGroup("BROWSER.OPTIONS_SCANNING_REMOVABLE"));
        auto* whole = Add<QRadioButton>("wholeDrive", "BROWSER.OPTIONS_SCANNING_REMOVABLE_WHOLE");
        auto* recent = Add<QRadioButton>("recentOnly", "BROWSER.OPTIONS_SCANNING_REMOVABLE_RECENT");
        Add<QRadioButton>("noScan", "BROWSER.OPTIONS_SCANNING_REMOVABLE_DONT_SCAN")->setChecked(true);
        // The whole drive comes last, so that it wins when both are stored.
        Bind(recent, setting::kScanRecentOnly);
        Bind(whole, setting::kScanHomeDrive);

        column->addWidget(NewGroup("BROWSER.OPTIONS_SCANNING_FIXED"));
        Bind(Add("filesets", "BROWSER.OPTIONS_SCANNING_FIXED_FILESETS"), setting::kScanFilesets);
        Bind(Add("recent", "BROWSER.OPTIONS_SCANNING_FIXED_RECENT"), setting::kScanRecent);
        Bind(Add("scanUsb", "BROWSER.OPTIONS_SCANNING_FIXED_SCAN_USB"), setting::kScanRemovables);
        Bind(Add("trackUsb", "BROWSER.OPTIONS_SCANNING_FIXED_TRACK_USB"), setting::kTrackRemovables);
        BindList(Add("folders", "BROWSER.OPTIONS_SCANNING_FIXED_SCAN_NON_RECURSIVE"), setting::kScanFolders,
                 "BROWSER.FOLDER_SCAN_LIST_TITLE");
        BindList(Add("trees", "BROWSER.OPTIONS_SCANNING_FIXED_SCAN_RECURSIVE"), setting::kScanTrees,
                 "BROWSER.FOLDER_SCAN_LIST_TITLE");
        BindList(Add("dontScan", "BROWSER.OPTIONS_SCANNING_FIXED_DONT_SCAN"), setting::kDontScan,
                 "BROWSER.FOLDER_DONT_SCAN_LIST_TITLE");
        column->addWidget(DialogButtons(this));
    }

private:
    QGroupBox* NewGroup(const char* key)
    {
        auto* group = new QGroupBox(Text(key));
        rows_ = new QGridLayout(group);
        rows_->setColumnStretch(0, 1);
        return group;
    }

    template <class Button = QCheckBox>
    Button* Add(const char* name, const char* key)
    {
        auto* button = Named(new Button(Text(key)), name);
        rows_->addWidget(button, rows_->rowCount(), 0);
        return button;
    }

    void Bind(QAbstractButton* button, const Switch& setting)
    {
        button->setChecked(setting.Get());
        connect(this, &QDialog::accepted, [=] { setting.Set(button->isChecked()); });
    }

    void BindList(QCheckBox* box, const ScanList& list, const char* title_key)
    {
        Bind(box, list.in_use);
        const auto folders = std::make_shared<std::set<xstring>>(list.folders.Get());
        auto* edit = new QPushButton(Text("BROWSER.OPTIONS_SCANNING_FIXED_EDIT_LIST"));
        edit->setObjectName(box->objectName() + "List");
        edit->setAutoDefault(false);
        rows_->addWidget(edit, rows_->rowCount() - 1, 1);

        const auto open_editor = Guard([=] { EditFolderList(title_key, *folders); });
        connect(edit, &QPushButton::clicked, open_editor);
        connect(box, &QCheckBox::clicked, [=](bool checked) {
            if (checked)
                open_editor();
        });
        connect(this, &QDialog::accepted, [=] { list.folders.Set(*folders); });
    }

    QGridLayout* rows_ = nullptr;
};

} // namespace

void ShowScanningOptions()
{
    COptionsScanningDialog().exec();
}

std::optional<unsigned> RunFolderScan(CScanner& scanner, const std::vector<xstring>& folders)
{
    Dialog dialog("folderScanDialog", Text("BROWSER.FOLDER_SCAN_TITLE"));
    auto* current = new ElidedLabel({}, "folder");
    auto* count = PlainLabel({}, "count");
    auto* activity = new QProgressBar;
    activity->setRange(0, 0);
    auto* column = new QVBoxLayout(&dialog);
    column->addWidget(current);
    column->addWidget(activity);
    column->addWidget(count);
    column->addWidget(DialogButtons(&dialog, QDialogButtonBox::Cancel));
    dialog.setFixedWidth(480);

    for (const xstring& folder : folders)
        scanner.AddFolder(folder, ScanDepth::Tree, DontScanList::Ignore);
    scanner.Start();

    const auto show = [&](const ScanStatus& status) {
        current->setText(ToQt(status.folder));
        count->setText(Text("BROWSER.FOLDER_SCAN_CONTAINERS_FOUND") + ' ' + QString::number(status.found));
        if (!status.running)
            dialog.accept();
    };
    show({true, folders.empty() ? xstring() : folders.front(), 0});
    QTimer timer;
    timer.callOnTimeout([&] { show(scanner.status()); });
    timer.start(kScanPollMilliseconds);
    if (dialog.exec() == QDialog::Accepted)
        return scanner.status().found;
    scanner.Cancel();
    return std::nullopt;
}

} // namespace velkarn::browser
