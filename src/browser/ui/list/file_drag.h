#pragma once

#include "base/xstring.h"

#include <QObject>
#include <QPoint>

#include <functional>
#include <vector>

class QDropEvent;
class QMimeData;
class QWidget;

namespace velkarn::browser {

/// Takes the data over, and returns when the drag has ended.
void StartFileDrag(QWidget* source, QMimeData* data, Qt::DropActions actions = Qt::CopyAction);

struct FileDrop {
    std::vector<xstring> paths;
    Qt::DropAction action; ///< What the user asked for.
    bool right_button;     ///< The user wants to choose from a menu.
    QPoint point;          ///< In the viewport.
    QPoint screen_point;
};

/// Lets a viewport take dropped files: Ctrl copies, Shift moves. The source is always told "copy", or it
/// would delete the originals before we have them; and it is let go before `on_drop` runs.
class FileDropTarget final : public QObject {
public:
    struct Options {
        /// Once a drag has entered, whether it may drop here. Empty means always.
        std::function<bool(const QMimeData& data)> enters;
        std::function<bool(const QMimeData& data, const QPoint& point)> accepts;
        /// For a drop without a key. Empty means copy.
        std::function<Qt::DropAction()> default_action;
        std::function<void(const FileDrop& drop)> on_drop; ///< Guarded.
        bool links = false;                                ///< Alt makes links.
    };

    /// Belongs to the viewport.
    FileDropTarget(QWidget* viewport, Options options);

private:
    bool eventFilter(QObject* watched, QEvent* event) override;
    Qt::DropAction ActionFor(const QDropEvent& event) const;

    QWidget* viewport_;
    Options options_;
    bool right_button_ = false;
    Qt::KeyboardModifiers keys_in_flight_; ///< At the drag's last move.
};

} // namespace velkarn::browser
