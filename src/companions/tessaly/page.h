#pragma once

#include "suite/options.h"
#include "ui/file_chooser.h"

#include <QVariant>
#include <QWidget>

#include <functional>
#include <vector>

class QCheckBox;
class QComboBox;
class QFormLayout;
class QLineEdit;
class QSpinBox;

namespace velkarn::tessaly {

struct Choice {
    int value;
    QString text;
};

/// Selects `value`. One that is not on offer stays in force, shown as `other`, until the user picks another.
void FillList(QComboBox* list, const std::vector<Choice>& choices, int value, const QString& other);

/// The editor is usable only while the box is ticked. A forced one stays disabled.
void EnableWith(QCheckBox* box, QWidget* editor);

/// A form of options. Only what the user has changed is written: the rest keeps following the shipped
/// defaults, and what another program has stored meanwhile is not undone. `name` is the editor's objectName.
class Page : public QWidget {
public:
    Page();

    void AddHeading(const char* key);
    void AddNote(const char* key);

    QCheckBox* AddCheck(const char* name, const char* key, BooleanOption option);
    QSpinBox* AddNumber(const char* name, const char* key, IntegerOption option, int least, int most);
    QComboBox* AddList(const char* name, const char* key, IntegerOption option,
                       const std::vector<Choice>& choices, const QString& other);
    /// Puts a check box and the number that depends on it, both added already, on one last row.
    void JoinRows(QCheckBox* box, QSpinBox* number);
    /// The programs read their folders from the user's layer alone, so these are never forced.
    void AddFolder(const char* name, const char* key, StringOption option, const char* default_key);

    /// These rows store nothing until OnSave says how.
    void AddRow(const QString& label, QWidget* editor, bool forced);
    QLineEdit* AddText(const QString& name, const QString& label, const xstring& text, bool forced);
    /// Takes an absolute path or nothing.
    QLineEdit* AddFile(const char* name, const QString& label, const xstring& path, bool forced,
                       const FileChoice& choice);
    /// Across the whole width.
    void AddWidget(QWidget* widget);
    /// The rows added from now on go to `form`.
    void UseForm(QFormLayout* form) { form_ = form; }

    /// Once any of the editors differs from what it shows now, `check` may refuse the values by throwing, and
    /// `save` stores them.
    void OnSave(const std::vector<QWidget*>& editors, std::function<void()> save,
                std::function<void()> check = {});

    /// Leaves the focus on the editor that is at fault.
    void Check() const;
    void Save();

private:
    struct Entry {
        std::vector<QWidget*> editors;
        QVariantList stored;
        std::function<void()> save, check;

        QVariantList Shown() const;
    };

    QLineEdit* AddPath(const char* name, const QString& label, const xstring& path, bool forced,
                       std::function<std::optional<xstring>(const xstring& current)> browse);

    QFormLayout* form_;
    std::vector<Entry> entries_;
};

} // namespace velkarn::tessaly
