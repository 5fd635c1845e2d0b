#pragma once

#include "dataset/editor/documents.h"

#include <QWidget>

class QPushButton;
class QTreeWidget;

namespace velkarn::dastrel {

/// One of a document's two mask sets, with the buttons that edit it.
class CFilterListView final : public QWidget {
public:
    CFilterListView(const char* name, CDastrelDoc& document, dslib::MaskSet& masks);

private:
    void Fill(const xstring& selected = {});
    void Changed(const xstring& selected = {});
    /// Empty when no mask is selected.
    xstring SelectedMask() const;
    void OnAdd();
    void OnRemove();
    void OnEdit();

    CDastrelDoc& document_;
    dslib::MaskSet& masks_;
    QTreeWidget* list_;
};

} // namespace velkarn::dastrel
