#include "ui/property_grid.h"

#include "ui/actions.h"
#include "ui/dialogs.h"
#include "ui/guard.h"
#include "ui/text.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLineEdit>
#include <QToolButton>
#include <QWheelEvent>

namespace velkarn {
namespace {

constexpr int kLabelWidth = 200;
constexpr QMargins kEditorMargins(2, 1, 2, 1);

/// Leaves the wheel to the grid, so that scrolling past a row does not change it.
class RowList final : public QComboBox {
    void wheelEvent(QWheelEvent* event) override { event->ignore(); }
};

} // namespace

QString Property::value() const
{
    if (edit_)
        return edit_->text();
    return index() >= 0 ? list_->currentText() : list_->placeholderText();
}

int Property::index() const
{
    return list_ ? list_->currentIndex() : -1;
}

bool Property::enabled() const
{
    return !item_->isDisabled();
}

Property& Property::SetValue(const QString& value)
{
    if (edit_) {
        edit_->setText(value);
    } else {
        list_->setPlaceholderText(value);
        list_->setCurrentIndex(list_->findText(value));
    }
    committed_ = value;
    return *this;
}

Property& Property::SetIndex(int index)
{
    list_->setCurrentIndex(index);
    committed_ = value();
    return *this;
}

Property& Property::SetOptions(const QStringList& options)
{
    list_->clear();
    list_->setPlaceholderText({});
    list_->addItems(options);
    return SetIndex(0);
}

Property& Property::SetEnabled(bool enabled)
{
    item_->setDisabled(!enabled);
    editor_->setEnabled(enabled);
    return *this;
}

Property& Property::OnChanged(std::function<void()> handler)
{
    on_changed_ = std::move(handler);
    return *this;
}

void Property::Commit()
{
    // Noted first: the handler's error box takes the focus, which ends the edit once more.
    if (std::exchange(committed_, value()) != value() && on_changed_)
        RunGuarded(on_changed_);
}

PropertyGrid::PropertyGrid(QWidget* parent) : QTreeWidget(parent)
{
    setObjectName("propertyGrid");
    setColumnCount(2);
    setColumnWidth(0, kLabelWidth);
    setHeaderHidden(true);
    header()->setSectionsMovable(false);
    setRootIsDecorated(false);
    setItemsExpandable(false);
    setSelectionMode(NoSelection);
    setFocusPolicy(Qt::NoFocus);
    setVerticalScrollMode(ScrollPerPixel);
}

PropertyGrid::~PropertyGrid()
{
    // An edit that loses the focus on its way out must not reach a row that has gone.
    for (const auto& row : rows_)
        if (row->edit_)
            row->edit_->blockSignals(true);
}

void PropertyGrid::SetColumnTitles(const QString& labels, const QString& values)
{
    setHeaderLabels({labels, values});
    setHeaderHidden(false);
}

void PropertyGrid::AddGroup(const QString& title)
{
    group_ = new QTreeWidgetItem(this, {title});
    QFont bold = font();
    bold.setBold(true);
    group_->setFont(0, bold);
    group_->setBackground(0, palette().window());
    group_->setSizeHint(0, {0, fontMetrics().height() * 3 / 2});
    group_->setFirstColumnSpanned(true);
    group_->setExpanded(true);
}

Property& PropertyGrid::AddList(const char* name, const QString& label, const QStringList& options)
{
    auto* list = Named(new RowList, name);
    Property& row = AddRow(label, list);
    row.list_ = list;
    connect(list, &QComboBox::activated, this, [&row] { row.Commit(); });
    return row.SetOptions(options);
}

Property& PropertyGrid::AddYesNo(const char* name, const QString& label)
{
    return AddList(name, label, {StripMnemonics(Text("COMMON.NO")), StripMnemonics(Text("COMMON.YES"))});
}

Property& PropertyGrid::AddText(const char* name, const QString& label)
{
    auto* edit = Named(new QLineEdit, name);
    Property& row = AddRow(label, edit);
    row.edit_ = edit;
    connect(edit, &QLineEdit::editingFinished, this, [&row] { row.Commit(); });
    return row;
}

Property& PropertyGrid::AddPassword(const char* name, const QString& label)
{
    Property& row = AddText(name, label);
    row.edit_->setEchoMode(QLineEdit::PasswordEchoOnEdit);
    return row;
}

Property& PropertyGrid::AddFile(const char* name, const QString& label, FileChoice choice)
{
    if (choice.title.isEmpty())
        choice.title = label;
    return AddPath(name, label, [choice](const xstring& current) {
        FileChoice from_current = choice;
        if (!current.empty())
            from_current.start = current;
        return ChooseFileToOpen(from_current);
    });
}

Property& PropertyGrid::AddFolder(const char* name, const QString& label)
{
    return AddPath(name, label, [label](const xstring& current) { return ChooseFolder(label, current); });
}

void PropertyGrid::CommitEdits()
{
    for (const auto& row : rows_)
        row->Commit();
}

Property& PropertyGrid::AddRow(const QString& label, QWidget* editor)
{
    Property& row = *rows_.emplace_back(std::make_unique<Property>());
    row.item_ = new QTreeWidgetItem(group_ ? group_ : invisibleRootItem(), {label});
    row.editor_ = new QWidget;
    auto* cell = new QHBoxLayout(row.editor_);
    cell->setContentsMargins(kEditorMargins);
    cell->setSpacing(kEditorMargins.left());
    cell->addWidget(editor);
    editor->setAccessibleName(label);
    editor->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
    setItemWidget(row.item_, 1, row.editor_);
    setColumnWidth(0, std::max(columnWidth(0), fontMetrics().horizontalAdvance(label) + 2 * indentation()));
    return row;
}

Property& PropertyGrid::AddPath(const char* name, const QString& label,
                                std::function<std::optional<xstring>(const xstring&)> browse)
{
    Property& row = AddText(name, label);
    const QByteArray button_name = QByteArray(name) + "Browse";
    row.editor_->layout()->addWidget(
        NewToolButton(button_name, "document-open", Text("UI.BROWSE"), [&row, browse] {
            if (const auto path = browse(FromQt(row.value()))) {
                row.edit_->setText(ToQt(*path));
                row.Commit();
            }
        }));
    return row;
}

} // namespace velkarn
