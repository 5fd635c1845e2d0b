#include "dataset/editor/legend_view.h"

#include "dataset/editor/mark_icons.h"
#include "ui/dialogs.h"
#include "ui/text.h"

#include <QGridLayout>

namespace velkarn::dastrel {
namespace {

using dslib::action;

constexpr std::pair<action, const char*> kMeanings[] = {
    {action::exclude_path, "DASTREL.OBJECT_NOT_SELECTED"},
    {action::include_path, "DASTREL.OBJECT_SELECTED"},
    {action::check_path, "DASTREL.OBJECT_SELECTED_BY_MASK"},
    {action::include_files, "DASTREL.OBJECT_FILES_SELECTED"},
    {action::check_files, "DASTREL.OBJECT_FILES_SELECTED_BY_MASK"},
};

QLabel* MarkLabel(SelectionState state)
{
    auto* label = new QLabel;
    label->setPixmap(MarkIcon(state).pixmap(kMarkSize));
    return label;
}

} // namespace

CLegendView::CLegendView()
{
    setObjectName("legend");
    setFrameShape(StyledPanel);
    auto* grid = new QGridLayout(this);
    grid->setVerticalSpacing(4);
    grid->setColumnStretch(1, 1);
    // The pane is as narrow as the tree above it, so the texts wrap rather than lose their ends.
    grid->addWidget(BoldFont(WrappedLabel(Text("DASTREL.LEGEND"))), 0, 0, 1, 2);

    auto* highlighted = new QHBoxLayout;
    highlighted->setSpacing(grid->verticalSpacing());
    int row = 1;
    for (const auto& [chosen, key] : kMeanings) {
        grid->addWidget(MarkLabel({chosen}), row, 0);
        grid->addWidget(WrappedLabel(Text(key)), row++, 1);
        highlighted->addWidget(MarkLabel({chosen, true}));
    }
    highlighted->addStretch();

    auto* line = new QFrame;
    line->setFrameStyle(int(HLine) | Sunken);
    grid->addWidget(line, row++, 0, 1, 2);
    grid->addLayout(highlighted, row++, 0, 1, 2);
    grid->addWidget(WrappedLabel(Text("DASTREL.SEE_CHILDREN")), row, 0, 1, 2);
}

} // namespace velkarn::dastrel
