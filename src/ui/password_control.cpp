#include "ui/password_control.h"

#include "base/error.h"
#include "keys/server/hand_over.h"
#include "ui/icons.h"
#include "ui/text.h"

#include <QClipboard>
#include <QDropEvent>
#include <QGuiApplication>
#include <QMenu>
#include <QMimeData>

namespace velkarn {

PasswordControl::PasswordControl() : reference_icon_(addAction(Icon("key-database"), LeadingPosition))
{
    setObjectName("VrapiPasswordControl");
    setEchoMode(Password);
    reference_icon_->setVisible(false);
    connect(this, &QLineEdit::textEdited, this, [this] { SetReference(std::nullopt); });
}

void PasswordControl::AcceptReferences(std::function<void()> on_change)
{
    on_change_ = std::move(on_change);
    try {
        watcher_.emplace(key_server::kPasswordControlBroadcast, [this](const platform::Datagram& message) {
            if (const std::optional<ItemReference> sent = key_server::ParseSentItem(message.bytes))
                SetReference(sent);
        });
    } catch (const generic_error&) {
        // Without a runtime folder there is no Cellarin to hear from, and a password can still be typed.
    }
}

void PasswordControl::SetReference(std::optional<ItemReference> reference)
{
    if (reference == reference_)
        return;
    reference_ = reference;
    if (reference_)
        clear();
    setPlaceholderText(reference_ ? Text("KM.CELLARIN_ITEM") : QString());
    reference_icon_->setVisible(reference_.has_value());
    if (on_change_)
        on_change_();
}

std::optional<ItemReference> PasswordControl::ReferenceIn(const QMimeData* mime) const
{
    if (!on_change_ || !mime)
        return std::nullopt;
    const std::string bytes = mime->data(key_server::kSecureKeyMimeType).toStdString();
    if (bytes.size() != ItemReference::kSize)
        return std::nullopt;
    return ItemReference::Parse(AsBytes(bytes));
}

void PasswordControl::keyPressEvent(QKeyEvent* event)
{
    if (event->matches(QKeySequence::Paste)) {
        if (const auto pasted = ReferenceIn(QGuiApplication::clipboard()->mimeData()))
            return SetReference(pasted);
    } else if (event->key() == Qt::Key_Backspace || event->key() == Qt::Key_Delete) {
        SetReference(std::nullopt);
    }
    QLineEdit::keyPressEvent(event);
}

void PasswordControl::contextMenuEvent(QContextMenuEvent* event)
{
    QMenu* menu = createStandardContextMenu();
    menu->setAttribute(Qt::WA_DeleteOnClose);
    if (const auto pasted = ReferenceIn(QGuiApplication::clipboard()->mimeData())) {
        menu->addSeparator();
        connect(menu->addAction(Icon("key-database"), Text("KM.PASTE_CELLARIN_ITEM")), &QAction::triggered,
                this, [this, pasted] { SetReference(pasted); });
    }
    menu->popup(event->globalPos());
}

void PasswordControl::dragEnterEvent(QDragEnterEvent* event)
{
    if (ReferenceIn(event->mimeData()))
        event->acceptProposedAction();
    else
        QLineEdit::dragEnterEvent(event);
}

void PasswordControl::dragMoveEvent(QDragMoveEvent* event)
{
    if (ReferenceIn(event->mimeData()))
        event->acceptProposedAction();
    else
        QLineEdit::dragMoveEvent(event);
}

void PasswordControl::dropEvent(QDropEvent* event)
{
    if (const auto dropped = ReferenceIn(event->mimeData())) {
        SetReference(dropped);
        event->acceptProposedAction();
    } else {
        QLineEdit::dropEvent(event);
    }
}

} // namespace velkarn
