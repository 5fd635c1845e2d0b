#include "browser/ui/dialogs/filter_keywords.h"

#include "ui/actions.h"
#include "ui/dialogs.h"
#include "ui/icons.h"
#include "ui/text.h"

#include <QBoxLayout>
#include <QComboBox>
#include <QKeyEvent>
#include <QToolButton>
#include <QTreeWidget>

namespace velkarn::browser {
namespace {

constexpr int kListCharacters = 46;
constexpr int kMarkCount = 3;
constexpr const char* kMarkIcons[kMarkCount] = {"keyword-ignored", "keyword-included", "keyword-excluded"};

} // namespace

FilterKeywords::FilterKeywords(const FilterRequest& request, std::function<void()> on_changed)
    : QGroupBox(Text("BROWSER.FILTER_KEYWORDS_GROUP")), list_(Named(new QTreeWidget, "keywords")),
      logic_(WrappedLabel({}, "keywordLogic")), mode_(Named(new QComboBox, "inclusion")),
      statistics_(WrappedLabel({}, "keywordStatistics")), count_files_(request.count_files),
      on_changed_(std::move(on_changed))
{
    list_->setHeaderLabel("Keyword");
    list_->setRootIsDecorated(false);
    list_->setMinimumWidth(kListCharacters * fontMetrics().averageCharWidth());
    list_->setToolTip(Text("BROWSER.FILTER_TOOLTIP_KEYWORDS"));
    list_->setEnabled(request.keywords_supported);
    list_->installEventFilter(this);
    for (const xstring_nocase& keyword : request.known_keywords) {
        const Mark mark = request.criteria.included.contains(keyword)   ? Mark::Included
                          : request.criteria.excluded.contains(keyword) ? Mark::Excluded
                                                                        : Mark::None;
        SetMark(new QTreeWidgetItem(list_, {ToQt(keyword)}), mark);
    }
    connect(list_, &QTreeWidget::itemClicked, this, &FilterKeywords::CycleMark);
    connect(list_, &QTreeWidget::itemDoubleClicked, this, &FilterKeywords::CycleMark);
    connect(list_, &QTreeWidget::itemSelectionChanged, this, &FilterKeywords::ShowStatistics);

    mode_->addItems({Text("BROWSER.FILTER_INCLUSION_INCLUDED"), Text("BROWSER.FILTER_INCLUSION_EXCLUDED")});
    mode_->setCurrentIndex(static_cast<int>(request.criteria.keyword_mode));
    mode_->setToolTip(Text("BROWSER.FILTER_TOOLTIP_INCLUSION"));

    auto* buttons = new QHBoxLayout;
    buttons->addWidget(statistics_, 1);
    const auto add_button = [&](const char* name, const char* tip_key, Mark mark) {
        QToolButton* button = NewToolButton(name, kMarkIcons[static_cast<int>(mark)], Text(tip_key),
                                            [this, mark] { MarkAll(mark); });
        button->setEnabled(list_->topLevelItemCount() > 0);
        buttons->addWidget(button);
    };
    add_button("clearAll", "BROWSER.FILTER_TOOLTIP_KEYWORDS_CLEARED", Mark::None);
    add_button("includeAll", "BROWSER.FILTER_TOOLTIP_KEYWORDS_INCLUDED", Mark::Included);
    add_button("excludeAll", "BROWSER.FILTER_TOOLTIP_KEYWORDS_EXCLUDED", Mark::Excluded);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(list_, 1);
    layout->addLayout(buttons);
    layout->addWidget(logic_);
    layout->addWidget(mode_);
    ShowLogic();
    ShowStatistics();
}

void FilterKeywords::WriteTo(FilterCriteria& criteria) const
{
    criteria.included = Marked(Mark::Included);
    criteria.excluded = Marked(Mark::Excluded);
    if (criteria.included.empty())
        criteria.keyword_mode = KeywordMode::IncludeByDefault;
    else if (criteria.excluded.empty())
        criteria.keyword_mode = KeywordMode::ExcludeByDefault;
    else
        criteria.keyword_mode = static_cast<KeywordMode>(mode_->currentIndex());
}

FilterKeywords::Mark FilterKeywords::MarkOf(const QTreeWidgetItem* row)
{
    return static_cast<Mark>(row->data(0, Qt::UserRole).toInt());
}

void FilterKeywords::SetMark(QTreeWidgetItem* row, Mark mark)
{
    row->setData(0, Qt::UserRole, static_cast<int>(mark));
    row->setIcon(0, Icon(kMarkIcons[static_cast<int>(mark)]));
}

bool FilterKeywords::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() != QEvent::KeyPress || static_cast<QKeyEvent*>(event)->key() != Qt::Key_Space ||
        !list_->currentItem())
        return QGroupBox::eventFilter(watched, event);
    CycleMark(list_->currentItem());
    return true;
}

KeywordSet FilterKeywords::Marked(Mark mark) const
{
    KeywordSet keywords;
    for (QTreeWidgetItemIterator row(list_); *row; ++row)
        if (MarkOf(*row) == mark)
            keywords.insert(FromQt((*row)->text(0)));
    return keywords;
}

void FilterKeywords::CycleMark(QTreeWidgetItem* row)
{
    SetMark(row, static_cast<Mark>((static_cast<int>(MarkOf(row)) + 1) % kMarkCount));
    ShowLogic();
    on_changed_();
}

void FilterKeywords::MarkAll(Mark mark)
{
    for (QTreeWidgetItemIterator row(list_); *row; ++row)
        SetMark(*row, mark);
    ShowLogic();
    on_changed_();
}

void FilterKeywords::ShowLogic()
{
    const bool includes = !Marked(Mark::Included).empty();
    const bool excludes = !Marked(Mark::Excluded).empty();
    logic_->setText(Text(includes && excludes ? "BROWSER.FILTER_INCLUSION_PROMPT"
                         : includes           ? "BROWSER.FILTER_INCLUDE_BY_KEYWORD"
                         : excludes           ? "BROWSER.FILTER_EXCLUDE_BY_KEYWORD"
                                              : "BROWSER.FILTER_IGNORE_KEYWORDS"));
    mode_->setVisible(includes && excludes);
}

void FilterKeywords::ShowStatistics()
{
    const QList<QTreeWidgetItem*> selected = list_->selectedItems();
    if (!list_->isEnabled())
        statistics_->setText(Text("BROWSER.FILTER_STATISTICS_KEYWORDS_NOT_SUPPORTED"));
    else if (selected.isEmpty())
        statistics_->setText(Text("BROWSER.FILTER_STATISTICS_NO_KEYWORD", count_files_({})));
    else
        statistics_->setText(
            Text("BROWSER.FILTER_STATISTICS_KEYWORD", count_files_(FromQt(selected.front()->text(0)))));
}

} // namespace velkarn::browser
