#include "browser/ui/dialogs/filter_dialog.h"

#include "browser/ui/dialogs/filter_keywords.h"
#include "ui/text.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateTimeEdit>
#include <QDoubleSpinBox>
#include <QGridLayout>
#include <QLineEdit>
#include <QPushButton>

#include <algorithm>
#include <limits>

namespace velkarn::browser {
namespace {

constexpr int kCategoryColumns = 3;
constexpr int kCategoryIndent = 20;

/// Names typed count even when they hold no mask, as ";" does, so that the button does not seem to ignore
/// them.
bool SelectsAnything(const FilterCriteria& criteria, xstring names)
{
    if (!names.trim_and_collapse().empty() || criteria.before.on || criteria.after.on || criteria.larger.on ||
        criteria.smaller.on)
        return true;
    if (criteria.use_categories)
        return std::ranges::count(criteria.categories, true) > 0;
    return !criteria.included.empty() || !criteria.excluded.empty();
}

} // namespace

CFilterDialog::CFilterDialog(const FilterRequest& request)
    : Dialog("filterDialog", Text("BROWSER.FILTER_TITLE")), can_refilter_(request.can_refilter)
{
    auto* layout = new QGridLayout(this);
    layout->addWidget(NewPropertiesGroup(request.criteria), 0, 0);
    layout->addWidget(NewCategoriesGroup(request.criteria), 1, 0);
    keywords_ = new FilterKeywords(request, [this] { UpdateControls(); });
    layout->addWidget(keywords_, 0, 1, 2, 1);
    layout->setColumnStretch(1, 1);
    layout->setRowStretch(1, 1);

    scope_ = Named(new QComboBox, "scope");
    scope_->addItems({Text("BROWSER.FILTER_APPLY_TO_CONTANER"), Text("BROWSER.FILTER_APPLY_TO_FOLDER"),
                      Text("BROWSER.FILTER_APPLY_TO_SUBTREE")});
    scope_->setCurrentIndex(static_cast<int>(request.criteria.scope));
    scope_->setToolTip(Text("BROWSER.FILTER_TOOLTIP_APPLY_TO"));
    scope_->setEnabled(request.scope_enabled);
    QLabel* scope_label = PlainLabel(Text("BROWSER.FILTER_APPLY_TO"));
    scope_label->setBuddy(scope_);

    QDialogButtonBox* buttons = DialogButtons(this, QDialogButtonBox::Cancel);
    filter_ = Named(buttons->addButton(Text("BROWSER.FILTER_BUTTON_FILTER"), QDialogButtonBox::AcceptRole),
                    "filter");
    filter_->setToolTip(Text("BROWSER.FILTER_TOOLTIP_BUTTON_FILTER_ANEW"));
    filter_->setDefault(true);
    refilter_ = Named(
        buttons->addButton(Text("BROWSER.FILTER_BUTTON_REFILTER"), QDialogButtonBox::AcceptRole), "refilter");
    refilter_->setToolTip(Text("BROWSER.FILTER_TOOLTIP_BUTTON_REFILTER"));
    connect(buttons, &QDialogButtonBox::clicked, this,
            [this](QAbstractButton* button) { refiltering_ = button == refilter_; });

    auto* bottom = new QHBoxLayout;
    bottom->addWidget(scope_label);
    bottom->addWidget(scope_);
    layout->addLayout(bottom, 2, 0, 1, 2);
    bottom->addWidget(buttons, 1);
    setTabOrder(scope_, filter_);
    UpdateControls();
    names_->setFocus();
}

FilterChoice CFilterDialog::choice() const
{
    FilterCriteria criteria;
    criteria.masks = ParseMasks(FromQt(names_->text()));
    criteria.before = before_.Read();
    criteria.after = after_.Read();
    criteria.larger = larger_.Read();
    criteria.smaller = smaller_.Read();
    criteria.use_categories = use_categories_->isChecked();
    std::ranges::transform(categories_, criteria.categories.begin(), &QCheckBox::isChecked);
    criteria.scope = static_cast<FilterScope>(scope_->currentIndex());
    keywords_->WriteTo(criteria);
    return {std::move(criteria), refiltering_};
}

DateLimit CFilterDialog::DateRow::Read() const
{
    return {on->isChecked(), date->dateTime().toSecsSinceEpoch()};
}

SizeLimit CFilterDialog::SizeRow::Read() const
{
    return {on->isChecked(), static_cast<std::uint32_t>(value->value()),
            static_cast<SizeUnit>(unit->currentIndex())};
}

QWidget* CFilterDialog::NewPropertiesGroup(const FilterCriteria& criteria)
{
    names_ = Named(new QLineEdit(ToQt(Join({criteria.masks.begin(), criteria.masks.end()}, u";"))), "names");
    names_->setToolTip(Text("BROWSER.FILTER_TOOLTIP_NAMES"));
    names_->setPlaceholderText("*.txt;report*");
    connect(names_, &QLineEdit::textChanged, this, &CFilterDialog::UpdateControls);
    QLabel* label = PlainLabel(Text("BROWSER.FILTER_NAMES_PROMPT"));
    label->setBuddy(names_);

    auto* group = new QGroupBox(Text("BROWSER.FILTER_PROPERTIES_GROUP"));
    auto* grid = new QGridLayout(group);
    grid->addWidget(label, 0, 0);
    grid->addWidget(names_, 0, 1, 1, 2);
    grid->setColumnStretch(1, 1);
    before_ = AddDateRow(*grid, {"before", "BROWSER.FILTER_BEFORE_CHECK", "BROWSER.FILTER_TOOLTIP_BEFORE"},
                         criteria.before);
    after_ = AddDateRow(*grid, {"after", "BROWSER.FILTER_AFTER_CHECK", "BROWSER.FILTER_TOOLTIP_AFTER"},
                        criteria.after);
    smaller_ =
        AddSizeRow(*grid, {"smaller", "BROWSER.FILTER_SMALLER_CHECK", "BROWSER.FILTER_TOOLTIP_SMALLER"},
                   criteria.smaller);
    larger_ = AddSizeRow(*grid, {"larger", "BROWSER.FILTER_LARGER_CHECK", "BROWSER.FILTER_TOOLTIP_LARGER"},
                         criteria.larger);
    return group;
}

QWidget* CFilterDialog::NewCategoriesGroup(const FilterCriteria& criteria)
{
    static constexpr RowTexts kCategories[kFileCategoryCount] = {
        {"programs", "BROWSER.FILTER_PROGRAMS", "BROWSER.FILTER_TOOLTIP_PROGRAMS"},
        {"officeFiles", "BROWSER.FILTER_OFFICE_FILES", "BROWSER.FILTER_TOOLTIP_OFFICE_FILES"},
        {"pictures", "BROWSER.FILTER_PICTURES", "BROWSER.FILTER_TOOLTIP_PICTURES"},
        {"videos", "BROWSER.FILTER_VIDEOS", "BROWSER.FILTER_TOOLTIP_VIDEOS"},
        {"sounds", "BROWSER.FILTER_SOUNDS", "BROWSER.FILTER_TOOLTIP_SOUNDS"},
        {"archives", "BROWSER.FILTER_ARCHIVES", "BROWSER.FILTER_TOOLTIP_ARCHIVES"},
        {"webFiles", "BROWSER.FILTER_WEB_FILES", "BROWSER.FILTER_TOOLTIP_WEB_FILES"},
    };
    auto* group = new QGroupBox(Text("BROWSER.FILTER_CATEGORIES_GROUP"));
    auto* layout = new QVBoxLayout(group);
    use_categories_ =
        NewCheckBox({"useCategories", "BROWSER.FILTER_BY_CATEGORIES", "BROWSER.FILTER_TOOLTIP_BY_CATEGORIES"},
                    criteria.use_categories);
    layout->addWidget(use_categories_);
    auto* grid = new QGridLayout;
    grid->setContentsMargins(kCategoryIndent, 0, 0, 0);
    layout->addLayout(grid);
    for (int i = 0; i < std::ssize(categories_); ++i) {
        categories_[i] = NewCheckBox(kCategories[i], criteria.categories[i]);
        grid->addWidget(categories_[i], i / kCategoryColumns, i % kCategoryColumns);
    }
    layout->addStretch();
    return group;
}

QCheckBox* CFilterDialog::NewCheckBox(const RowTexts& texts, bool checked)
{
    auto* box = Named(new QCheckBox(Text(texts.text_key)), texts.name);
    box->setToolTip(Text(texts.tip_key));
    box->setChecked(checked);
    connect(box, &QCheckBox::toggled, this, &CFilterDialog::UpdateControls);
    return box;
}

CFilterDialog::DateRow CFilterDialog::AddDateRow(QGridLayout& grid, const RowTexts& texts,
                                                 const DateLimit& limit)
{
    const DateRow row{NewCheckBox({texts.name, texts.text_key, "BROWSER.FILTER_TOOLTIP_DATE"}, limit.on),
                      new QDateTimeEdit};
    row.date->setObjectName(QString(texts.name) + "Date");
    row.date->setDisplayFormat("yyyy-MM-dd HH:mm");
    row.date->setDateTime(QDateTime::fromSecsSinceEpoch(limit.time));
    row.date->setCalendarPopup(true);
    row.date->setToolTip(Text(texts.tip_key));
    const int line = grid.rowCount();
    grid.addWidget(row.on, line, 0);
    grid.addWidget(row.date, line, 1, 1, 2);
    return row;
}

CFilterDialog::SizeRow CFilterDialog::AddSizeRow(QGridLayout& grid, const RowTexts& texts,
                                                 const SizeLimit& limit)
{
    const SizeRow row{NewCheckBox({texts.name, texts.text_key, "BROWSER.FILTER_TOOLTIP_SIZE"}, limit.on),
                      new QDoubleSpinBox, new QComboBox};
    // Any 32-bit count: an int would stop at half of that.
    row.value->setObjectName(QString(texts.name) + "Value");
    row.value->setDecimals(0);
    row.value->setRange(0, std::numeric_limits<std::uint32_t>::max());
    row.value->setValue(limit.value);
    row.value->setToolTip(Text(texts.tip_key));
    row.unit->setObjectName(QString(texts.name) + "Unit");
    row.unit->addItems(
        {Text("COMMON.BYTES"), Text("COMMON.KBYTES"), Text("COMMON.MBYTES"), Text("COMMON.GBYTES")});
    row.unit->setCurrentIndex(static_cast<int>(limit.unit));
    row.unit->setToolTip(Text(texts.tip_key));
    const int line = grid.rowCount();
    grid.addWidget(row.on, line, 0);
    grid.addWidget(row.value, line, 1);
    grid.addWidget(row.unit, line, 2);
    return row;
}

void CFilterDialog::UpdateControls()
{
    for (const DateRow& row : {before_, after_})
        row.date->setEnabled(row.on->isChecked());
    for (const SizeRow& row : {smaller_, larger_}) {
        row.value->setEnabled(row.on->isChecked());
        row.unit->setEnabled(row.on->isChecked());
    }
    for (QCheckBox* category : categories_)
        category->setEnabled(use_categories_->isChecked());
    filter_->setEnabled(SelectsAnything(choice().criteria, FromQt(names_->text())));
    refilter_->setEnabled(filter_->isEnabled() && can_refilter_);
}

} // namespace velkarn::browser
