#pragma once

#include <QDialog>
#include <QDialogButtonBox>
#include <QLabel>

/// The parts that dialogs are made of.
namespace velkarn {

/// A dialog over OwnerWindow() whose closing never ends the program.
class Dialog : public QDialog {
public:
    Dialog(const char* name, const QString& title);
};

/// `Named(new QLineEdit, "password")`.
template <class Object>
Object* Named(Object* object, const char* name)
{
    object->setObjectName(name);
    return object;
}

/// Makes the widget's font bold, and larger by `scale`.
template <class Widget>
Widget* BoldFont(Widget* widget, qreal scale = 1)
{
    QFont font = widget->font();
    font.setBold(true);
    if (font.pointSizeF() > 0)
        font.setPointSizeF(font.pointSizeF() * scale);
    widget->setFont(font);
    return widget;
}

/// A label that never takes its text for markup.
QLabel* PlainLabel(const QString& text, const char* name = "");
/// The same for a paragraph.
QLabel* WrappedLabel(const QString& text, const char* name = "");
QLabel* IconLabel(const char* icon, int size = 48);

/// Makes a window with wrapped labels `width` wide and as tall as they need there. It may grow, but gets no
/// smaller, since the labels would then need more height than a window manager knows to keep for them.
void FitToWrappedText(QWidget& window, int width);

/// One line of plain text that loses its middle when it is too long, and then shows it all as a tool tip.
class ElidedLabel : public QLabel {
public:
    explicit ElidedLabel(const QString& text = {}, const char* name = "");

    /// As much of the text as fits.
    QString ShownText() const;
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    bool event(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
};

/// Ok, Cancel, Close, Yes, No, Apply and Help with catalogue texts, named "ok", "cancel" and so on, and
/// connected to the dialog's accept and reject. Override accept() to check the input first.
QDialogButtonBox* DialogButtons(QDialog* dialog,
                                QDialogButtonBox::StandardButtons buttons = QDialogButtonBox::Ok |
                                                                            QDialogButtonBox::Cancel);

} // namespace velkarn
