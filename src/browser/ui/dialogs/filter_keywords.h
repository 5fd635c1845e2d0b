#pragma once

#include "browser/core/document_dialogs.h"

#include <QGroupBox>

class QComboBox;
class QLabel;
class QTreeWidget;
class QTreeWidgetItem;

namespace velkarn::browser {

/// The keyword group of the filter dialog: a click, or Space, takes a keyword from unmarked to included to
/// excluded.
class FilterKeywords final : public QGroupBox {
public:
    FilterKeywords(const FilterRequest& request, std::function<void()> on_changed);

    void WriteTo(FilterCriteria& criteria) const;

private:
    enum class Mark { None, Included, Excluded };

    static Mark MarkOf(const QTreeWidgetItem* row);
    static void SetMark(QTreeWidgetItem* row, Mark mark);
    bool eventFilter(QObject* watched, QEvent* event) override;
    KeywordSet Marked(Mark mark) const;
    void CycleMark(QTreeWidgetItem* row);
    void MarkAll(Mark mark);
    void ShowLogic();
    void ShowStatistics();

    QTreeWidget* list_;
    QLabel* logic_;
    QComboBox* mode_;
    QLabel* statistics_;
    std::function<std::size_t(const xstring&)> count_files_;
    std::function<void()> on_changed_;
};

} // namespace velkarn::browser
