#include "ui/dialogs.h"

#include "ui/guard.h"
#include "ui/icons.h"
#include "ui/text.h"
#include "ui/windows.h"

#include <QEvent>
#include <QPushButton>
#include <QStylePainter>

#include <algorithm>

namespace velkarn {
namespace {

constexpr int kNarrowestLine = 12;
constexpr int kWidestLine = 70;

struct StandardButton {
    QDialogButtonBox::StandardButton kind;
    const char* name;
    const char* text_key;
};

constexpr StandardButton kStandardButtons[] = {
    {QDialogButtonBox::Ok, "ok", "COMMON.OK"},          {QDialogButtonBox::Cancel, "cancel", "COMMON.CANCEL"},
    {QDialogButtonBox::Close, "close", "COMMON.CLOSE"}, {QDialogButtonBox::Yes, "yes", "COMMON.YES"},
    {QDialogButtonBox::No, "no", "COMMON.NO"},          {QDialogButtonBox::Apply, "apply", "UI.APPLY"},
    {QDialogButtonBox::Help, "help", "COMMON.HELP"},
};

} // namespace

Dialog::Dialog(const char* name, const QString& title) : QDialog(OwnerWindow())
{
    setObjectName(name);
    setWindowTitle(title);
    setAttribute(Qt::WA_QuitOnClose, false);
}

QLabel* PlainLabel(const QString& text, const char* name)
{
    auto* label = Named(new QLabel, name);
    label->setTextFormat(Qt::PlainText);
    label->setText(text);
    return label;
}

QLabel* WrappedLabel(const QString& text, const char* name)
{
    QLabel* label = PlainLabel(text, name);
    label->setWordWrap(true);
    return label;
}

void FitToWrappedText(QWidget& window, int width)
{
    width = std::max(width, window.minimumSizeHint().width());
    window.setMinimumSize(width, std::max(window.heightForWidth(width), window.minimumSizeHint().height()));
    window.resize(window.minimumSize());
}

QLabel* IconLabel(const char* icon, int size)
{
    auto* label = new QLabel;
    label->setPixmap(Icon(icon).pixmap(size));
    label->setFixedSize(size, size);
    return label;
}

ElidedLabel::ElidedLabel(const QString& text, const char* name)
{
    setObjectName(name);
    setTextFormat(Qt::PlainText);
    setText(text);
}

QString ElidedLabel::ShownText() const
{
    return fontMetrics().elidedText(text().replace('\n', ' '), Qt::ElideMiddle, contentsRect().width());
}

QSize ElidedLabel::sizeHint() const
{
    const QFontMetrics metrics = fontMetrics();
    const int width =
        std::min(metrics.horizontalAdvance(text()) + 1, kWidestLine * metrics.averageCharWidth());
    return QSize(width, metrics.height()).grownBy(contentsMargins());
}

QSize ElidedLabel::minimumSizeHint() const
{
    return {kNarrowestLine * fontMetrics().averageCharWidth(), sizeHint().height()};
}

bool ElidedLabel::event(QEvent* event)
{
    if (event->type() == QEvent::ToolTip)
        setToolTip(ShownText() == text() ? QString() : PlainToolTip(text()));
    return QLabel::event(event);
}

void ElidedLabel::paintEvent(QPaintEvent*)
{
    QStylePainter painter(this);
    drawFrame(&painter);
    painter.drawItemText(contentsRect(), static_cast<int>(alignment()) | Qt::TextSingleLine, palette(),
                         isEnabled(), ShownText(), foregroundRole());
}

QDialogButtonBox* DialogButtons(QDialog* dialog, QDialogButtonBox::StandardButtons buttons)
{
    auto* box = new QDialogButtonBox(buttons, dialog);
    for (const StandardButton& standard : kStandardButtons) {
        if (QPushButton* button = box->button(standard.kind)) {
            Named(button, standard.name)->setText(Text(standard.text_key));
            button->setIcon({}); // Our own buttons beside it have none.
        }
    }
    QObject::connect(box, &QDialogButtonBox::accepted, dialog, Guard([dialog] { dialog->accept(); }));
    QObject::connect(box, &QDialogButtonBox::rejected, dialog, Guard([dialog] { dialog->reject(); }));
    return box;
}

} // namespace velkarn
