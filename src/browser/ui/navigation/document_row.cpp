#include "browser/ui/navigation/document_row.h"

#include "base/number_text.h"
#include "base/path.h"
#include "browser/core/browser_doc.h"
#include "browser/ui/frame/state_colors.h"
#include "ui/file_types.h"
#include "ui/text.h"

#include <QPainter>

namespace velkarn::browser {
namespace {

constexpr int kMargin = 8;
constexpr int kGap = 4;
constexpr int kIconSize = 32;
constexpr int kMaxCommentLines = 12;
constexpr int kCommentFlags = int(Qt::TextWordWrap) | int(Qt::AlignTop);
constexpr int kResting = 40; ///< The opacity of the selection while the focus is elsewhere.
constexpr int kFaint = 160;

struct RowLayout {
    QRect icon, name, type, path, statistics, comment;
};

QString CommentOf(const CBrowserDoc& document)
{
    const DocumentInfo& info = document.info();
    return ToQt(info.comment.empty() ? info.description : info.comment).simplified();
}

RowLayout LayOut(const QFontMetrics& metrics, int row_width, const QString& comment)
{
    const int line = metrics.lineSpacing();
    const int width = row_width - 2 * kMargin;
    const int head = std::max(2 * line, kIconSize);
    RowLayout layout;
    layout.icon = {kMargin, kMargin, kIconSize, head};
    layout.name = {2 * kMargin + kIconSize, kMargin, width - kIconSize - kMargin, line};
    layout.type = layout.name.translated(0, line);
    layout.path = {kMargin, kMargin + head + kGap, width, line};
    layout.statistics = layout.path.translated(0, line);
    layout.comment = {kMargin, layout.statistics.bottom() + 1, width, 0};
    if (!comment.isEmpty()) {
        layout.comment.translate(0, kGap);
        const int needed = metrics.boundingRect(layout.comment, kCommentFlags, comment).height();
        layout.comment.setHeight(std::min(needed, kMaxCommentLines * line));
    }
    return layout;
}

QColor Translucent(QColor color, int alpha)
{
    color.setAlpha(alpha);
    return color;
}

} // namespace

DocumentRow::DocumentRow(const CBrowserDoc& document) : document_(document)
{
    setText(ToQt(GetFileName(document.path())));
    setToolTip(PlainToolTip(ToQt(document.path())));
    Refresh();
}

void DocumentRow::Refresh()
{
    const ItemCounts counts = document_.GetStatistics();
    statistics_ = Text("BROWSER.STATISTICS", SizeToText(counts.size), counts.files, counts.folders);
}

bool DocumentRow::operator<(const QListWidgetItem& other) const
{
    return CompareNames(text(), other.text()) < 0;
}

const DocumentRow& DocumentRowDelegate::RowOf(const QModelIndex& index) const
{
    return *static_cast<const DocumentRow*>(list_.item(index.row()));
}

QSize DocumentRowDelegate::sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    const RowLayout layout =
        LayOut(option.fontMetrics, list_.viewport()->width(), CommentOf(RowOf(index).document()));
    return {0, layout.comment.bottom() + 1 + kMargin};
}

void DocumentRowDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option,
                                const QModelIndex& index) const
{
    const DocumentRow& row = RowOf(index);
    const CBrowserDoc& document = row.document();
    const QString comment = CommentOf(document);
    const RowLayout layout = LayOut(option.fontMetrics, option.rect.width(), comment);

    const QPalette& palette = option.palette;
    const bool selected = option.state & QStyle::State_Selected;
    const bool focused = selected && list_.hasFocus();
    const QColor strong = palette.color(focused ? QPalette::HighlightedText : QPalette::Text);
    const QColor faint = focused ? strong : Translucent(strong, kFaint);
    const auto write = [painter](const QRect& box, const QString& text, const QColor& color) {
        painter->setPen(color);
        painter->drawText(box, Qt::TextSingleLine,
                          painter->fontMetrics().elidedText(text, Qt::ElideMiddle, box.width()));
    };

    painter->save();
    if (selected) {
        const QColor highlight = palette.color(QPalette::Active, QPalette::Highlight);
        painter->fillRect(option.rect, focused ? highlight : Translucent(highlight, kResting));
    }
    painter->setPen(palette.color(QPalette::Midlight));
    painter->drawLine(option.rect.bottomLeft(), option.rect.bottomRight());
    painter->translate(option.rect.topLeft());

    const FileType& type = FileTypeOf(row.text());
    type.icon.paint(painter, layout.icon);
    QFont bold = option.font;
    bold.setBold(true);
    painter->setFont(bold);
    write(layout.name, row.text(), strong);
    painter->setFont(option.font);

    QRect type_box = layout.type;
    if (document.IsModified() || document.IsReadOnly()) {
        const bool modified = document.IsModified();
        const QString state = modified ? Text("BROWSER.MODIFIED") : Text("BROWSER.READONLY");
        const int state_width = option.fontMetrics.horizontalAdvance(state) + 1;
        const QColor color = ColorOf(modified ? DocumentState::Modified : DocumentState::ReadOnly, palette);
        write(type_box.adjusted(type_box.width() - state_width, 0, 0, 0), state, focused ? strong : color);
        type_box.adjust(0, 0, -state_width - kGap, 0);
    }
    write(type_box, ToQt(document.GetKindText()), strong);
    write(layout.path, ToQt(document.path()), faint);
    write(layout.statistics, row.statistics(), faint);
    painter->setPen(strong);
    painter->drawText(layout.comment, kCommentFlags, comment);
    painter->restore();
}

} // namespace velkarn::browser
