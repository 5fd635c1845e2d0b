#pragma once

#include "ui/file_chooser.h"

#include <QTreeWidget>

#include <functional>
#include <memory>

class QComboBox;
class QLineEdit;

namespace velkarn {

/// A row of a PropertyGrid, which owns it.
class Property {
public:
    QString value() const;
    /// Of a list row: the chosen option, or -1.
    int index() const;
    bool enabled() const;

    /// The setters never call the handler. A list row also shows a value that is none of its options.
    Property& SetValue(const QString& value);
    Property& SetIndex(int index);
    Property& SetOptions(const QStringList& options);
    Property& SetEnabled(bool enabled);
    /// The guarded handler runs when the user has picked an option, or has changed a text and left it.
    Property& OnChanged(std::function<void()> handler);

private:
    friend class PropertyGrid;
    void Commit();

    QTreeWidgetItem* item_ = nullptr;
    QWidget* editor_ = nullptr;
    QComboBox* list_ = nullptr; ///< A row has either a list or an edit.
    QLineEdit* edit_ = nullptr;
    QString committed_;
    std::function<void()> on_changed_;
};

/// Two columns: labels, and the editors of their values. `name` is the objectName of a row's QComboBox or
/// QLineEdit; a browse button is NAME + "Browse".
class PropertyGrid : public QTreeWidget {
public:
    explicit PropertyGrid(QWidget* parent = nullptr);
    ~PropertyGrid() override;

    /// Without this there is no header.
    void SetColumnTitles(const QString& labels, const QString& values);
    /// The rows added from now on belong to this group.
    void AddGroup(const QString& title);

    Property& AddList(const char* name, const QString& label, const QStringList& options = {});
    /// Index 0 is No and 1 is Yes.
    Property& AddYesNo(const char* name, const QString& label);
    Property& AddText(const char* name, const QString& label);
    /// Its text shows only while it is being edited.
    Property& AddPassword(const char* name, const QString& label);
    Property& AddFile(const char* name, const QString& label, FileChoice choice);
    Property& AddFolder(const char* name, const QString& label);

    /// Reports a text that the user is still typing. Call it before saving: a shortcut moves no focus.
    void CommitEdits();

private:
    Property& AddRow(const QString& label, QWidget* editor);
    Property& AddPath(const char* name, const QString& label,
                      std::function<std::optional<xstring>(const xstring& current)> browse);

    std::vector<std::unique_ptr<Property>> rows_;
    QTreeWidgetItem* group_ = nullptr;
};

} // namespace velkarn
