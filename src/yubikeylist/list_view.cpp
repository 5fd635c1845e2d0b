#include "yubikeylist/list_view.h"

#include "suite/velkarn_error.h"
#include "ui/icons.h"
#include "ui/message_box.h"
#include "ui/runner.h"
#include "ui/text.h"
#include "yubikeylist/edit_key_dialog.h"
#include "yubikeylist/file_choices.h"
#include "yubikeylist/settings.h"

#include <QPainter>

#include <algorithm>

namespace velkarn::tokmere {
namespace {

enum Column { kName, kSerial, kAccess, kPath, kColumnCount };

constexpr struct {
    const char* heading_key;
    const char16_t* width_name;
    int width;
} kColumns[kColumnCount] = {
    {"COMMON.COL_NAME", u"Col Name Width", 240},
    {"KM.YUBIKEY_COL_SERIAL", u"Col Serial Width", 100},
    {"KM.YUBIKEY_COL_ACCESS", u"Col Access Width", 100},
    {"COMMON.COL_PATH", u"Col Path Width", 600},
};

constexpr char kDeviceIcon[] = "key-yubikey";
constexpr char kRecordIcon[] = "key";
constexpr char kLogIcon[] = "text-x-generic";

} // namespace

class CTokmereView::Row : public QTreeWidgetItem {
public:
    explicit Row(const Guid& identifier) : identifier_(identifier) {}

    const Guid& identifier() const { return identifier_; }

    void Show(Column column, const QString& text)
    {
        setText(column, text);
        setToolTip(column, text.isEmpty() ? text : PlainToolTip(text));
    }

    void ShowName(xstring name)
    {
        Show(kName, name.trim_and_collapse().empty() ? ' ' + Text("KM.NAME_NO_NAME") : ToQt(name));
    }

private:
    Guid identifier_;
};

CTokmereView::CTokmereView(CTokmereDoc& document) : document_(document)
{
    setObjectName("records");
    setRootIsDecorated(false);
    setUniformRowHeights(true);
    setAlternatingRowColors(true);
    setAllColumnsShowFocus(true);
    setSelectionMode(ExtendedSelection);
    setColumnCount(kColumnCount);
    for (int column = 0; const auto& [heading_key, width_name, width] : kColumns) {
        headerItem()->setText(column, Text(heading_key));
        setColumnWidth(column++, TokmereSettings().GetInt(kMainWindowSection, width_name, width));
    }
}

CTokmereView::~CTokmereView()
{
    for (int column = 0; column < kColumnCount; ++column)
        TokmereSettings().WriteInt(kMainWindowSection, kColumns[column].width_name, columnWidth(column));
}

void CTokmereView::OnInitialUpdate()
{
    clear();
    hint_ = document_.is_open() ? Text("KM.YUBILIST_HINT_EMPTY") : Text("KM.YUBILIST_HINT_CLOSED");
    viewport()->update();
    if (document_.is_open())
        for (const Guid& identifier : document_.list().get_identifiers())
            AddRow(identifier, kRecordIcon);
}

void CTokmereView::OnAddUsb()
{
    const auto working = GetPrompts().OpenWorkingBox(GetMessageText("KM.GETTING_USB_YUBIKEY"));
    AddRecords(kDeviceIcon, [this] { document_.list().add_yubikey(); });
    // Until the list is opened again the row shows the key as it came, without a name, from USB.
    auto* row = static_cast<Row*>(topLevelItem(topLevelItemCount() - 1));
    row->Show(kName, {});
    row->Show(kPath, "USB");
}

void CTokmereView::OnAddDump()
{
    if (const auto path = ChooseDumpToImport())
        AddRecords(kRecordIcon, [&] { document_.list().add_yubikeys_from_dump(*path); });
}

void CTokmereView::OnAddLog()
{
    if (const auto path = ChooseLog())
        AddRecords(kLogIcon, [&] {
            if (document_.list().add_yubikeys_from_log(*path).empty())
                throw velkarn_error("KM.YUBILIST_ERR_NO_SECRETS", *path);
        });
}

void CTokmereView::OnDelete()
{
    if (!AskYesNo(Text("KM.QUE_DELETE_RECORDS"), {.default_no = true}))
        return;
    QList<QTreeWidgetItem*> rows = selectedItems();
    std::ranges::sort(rows, {}, [this](QTreeWidgetItem* row) { return indexOfTopLevelItem(row); });
    // One change of the selection, not one for each row.
    clearSelection();
    setCurrentItem(nullptr);
    for (QTreeWidgetItem* row : rows) {
        document_.list().delete_record(static_cast<Row*>(row)->identifier());
        document_.SetModifiedFlag();
        delete row;
    }
}

void CTokmereView::OnEdit()
{
    Row& row = *static_cast<Row*>(selectedItems().first());
    yubikey::RecordInfo record = document_.list().get_record_info(row.identifier());
    record.source = FromQt(row.text(kPath));
    CEditKey dialog(record);
    const auto apply = [&] {
        if (const xstring name = dialog.name().trim_and_collapse(); name != record.name) {
            document_.list().set_name(row.identifier(), name);
            document_.SetModifiedFlag();
            row.ShowName(name);
            record.name = name;
        }
        if (dialog.read_only() != record.read_only) {
            document_.list().set_access(row.identifier(), dialog.read_only());
            document_.SetModifiedFlag();
            row.setText(kAccess, AccessText(dialog.read_only()));
            record.read_only = dialog.read_only();
        }
    };
    while (dialog.exec() == QDialog::Accepted) {
        try {
            return apply();
        } catch (const generic_error& error) {
            // A refused name is mended where it was typed; a list that takes no change at all is not.
            if (document_.read_only() || error.is_user_abort())
                throw;
            ShowError(ToQt(error.message()), Text("KM.TOKMERE_TITLE"));
        }
    }
}

void CTokmereView::paintEvent(QPaintEvent* event)
{
    QTreeWidget::paintEvent(event);
    if (topLevelItemCount() > 0)
        return;
    QPainter painter(viewport());
    painter.setPen(palette().color(QPalette::PlaceholderText));
    painter.drawText(viewport()->rect(), Qt::AlignCenter | Qt::TextWordWrap, hint_);
}

void CTokmereView::AddRecords(const char* icon, const std::function<void()>& add)
{
    const std::size_t old_count = document_.list().get_number_of_keys();
    const auto show_added = [&] {
        const std::vector<Guid> identifiers = document_.list().get_identifiers();
        for (std::size_t i = old_count; i < identifiers.size(); ++i) {
            document_.SetModifiedFlag();
            AddRow(identifiers[i], icon);
        }
    };
    try {
        RunLong(add);
    } catch (...) {
        show_added();
        throw;
    }
    show_added();
    scrollToBottom();
}

void CTokmereView::AddRow(const Guid& identifier, const char* icon)
{
    const yubikey::RecordInfo record = document_.list().get_record_info(identifier);
    auto* row = new Row(identifier);
    row->setIcon(kName, Icon(icon));
    row->ShowName(record.name);
    row->setText(kSerial, record.serial ? QString::number(record.serial) : QString());
    row->setText(kAccess, AccessText(record.read_only));
    row->Show(kPath, ToQt(record.source));
    addTopLevelItem(row);
}

} // namespace velkarn::tokmere
