#include "browser/ui/list/file_drag.h"

#include "ui/file_clipboard.h"
#include "ui/runner.h"

#include <QDrag>
#include <QDropEvent>
#include <QMimeData>
#include <QWidget>

namespace velkarn::browser {

void StartFileDrag(QWidget* source, QMimeData* data, Qt::DropActions actions)
{
    auto* drag = new QDrag(source);
    drag->setMimeData(data);
    drag->exec(actions, Qt::CopyAction);
}

FileDropTarget::FileDropTarget(QWidget* viewport, Options options)
    : QObject(viewport), viewport_(viewport), options_(std::move(options))
{
    viewport->setAcceptDrops(true);
    viewport->installEventFilter(this);
}

Qt::DropAction FileDropTarget::ActionFor(const QDropEvent& event) const
{
    // Another program's drop arrives after the button is up, when the key may be up too. The keys that spare
    // the originals therefore count from the last move.
    const Qt::KeyboardModifiers sparing = keys_in_flight_ & (Qt::ControlModifier | Qt::AltModifier);
    const Qt::KeyboardModifiers keys = right_button_ ? Qt::NoModifier : event.modifiers() | sparing;
    Qt::DropAction action = Qt::CopyAction;
    if (keys & Qt::ControlModifier)
        action = Qt::CopyAction;
    else if (keys & Qt::ShiftModifier)
        action = Qt::MoveAction;
    else if (options_.links && (keys & Qt::AltModifier))
        return Qt::LinkAction;
    else if (options_.default_action)
        action = options_.default_action();
    // A source that does not let its files be moved keeps them.
    return event.possibleActions() & action ? action : Qt::CopyAction;
}

bool FileDropTarget::eventFilter(QObject*, QEvent* event)
{
    const QEvent::Type type = event->type();
    if (type != QEvent::DragEnter && type != QEvent::DragMove && type != QEvent::Drop)
        return false;

    auto& drag = static_cast<QDropEvent&>(*event);
    const QPoint point = drag.position().toPoint();
    if (type == QEvent::DragEnter)
        right_button_ = drag.buttons() & Qt::RightButton;
    if (type != QEvent::Drop)
        keys_in_flight_ = drag.modifiers();
    const bool files = HasFilePaths(drag.mimeData()) && (drag.possibleActions() & Qt::CopyAction);
    // Once the entry is refused no moves follow, and a place further on may be a better one.
    const bool accepted =
        files && (type == QEvent::DragEnter ? !options_.enters || options_.enters(*drag.mimeData())
                                            : options_.accepts(*drag.mimeData(), point));
    drag.setDropAction(Qt::CopyAction);
    drag.setAccepted(accepted);

    if (accepted && type == QEvent::Drop) {
        FileDrop drop{FilePathsOf(drag.mimeData()), ActionFor(drag), right_button_, point,
                      viewport_->mapToGlobal(point)};
        if (!drop.paths.empty())
            WhenIdle(this, [this, drop = std::move(drop)] { options_.on_drop(drop); });
    }
    return true;
}

} // namespace velkarn::browser
