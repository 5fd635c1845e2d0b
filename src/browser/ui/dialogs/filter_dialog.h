#pragma once

#include "browser/core/document_dialogs.h"
#include "ui/dialogs.h"

class QCheckBox;
class QComboBox;
class QDateTimeEdit;
class QGridLayout;
class QLineEdit;
class QDoubleSpinBox;

namespace velkarn::browser {

class FilterKeywords;

/// "filterDialog": what to look for in a document. Both "filter" and "refilter" accept it.
class CFilterDialog final : public Dialog {
public:
    explicit CFilterDialog(const FilterRequest& request);

    FilterChoice choice() const;

private:
    struct DateRow {
        QCheckBox* on;
        QDateTimeEdit* date;
        DateLimit Read() const;
    };
    struct SizeRow {
        QCheckBox* on;
        QDoubleSpinBox* value;
        QComboBox* unit;
        SizeLimit Read() const;
    };
    struct RowTexts {
        const char* name;
        const char* text_key;
        const char* tip_key;
    };

    QWidget* NewPropertiesGroup(const FilterCriteria& criteria);
    QWidget* NewCategoriesGroup(const FilterCriteria& criteria);
    QCheckBox* NewCheckBox(const RowTexts& texts, bool checked);
    DateRow AddDateRow(QGridLayout& grid, const RowTexts& texts, const DateLimit& limit);
    SizeRow AddSizeRow(QGridLayout& grid, const RowTexts& texts, const SizeLimit& limit);
    void UpdateControls();

    const bool can_refilter_;
    bool refiltering_ = false;
    QLineEdit* names_;
    DateRow before_, after_;
    SizeRow smaller_, larger_;
    QCheckBox* use_categories_;
    std::array<QCheckBox*, kFileCategoryCount> categories_;
    FilterKeywords* keywords_;
    QComboBox* scope_;
    QPushButton* filter_;
    QPushButton* refilter_;
};

} // namespace velkarn::browser
