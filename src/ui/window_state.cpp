#include "ui/window_state.h"

#include <QEvent>
#include <QMainWindow>
#include <QPointer>
#include <QWindow>

namespace velkarn {
namespace {

void WriteState(const Workspace& workspace, const xstring& section, const xstring& name,
                const QByteArray& state)
{
    workspace.WriteBinary(section, name, Bytes(state.begin(), state.end()));
}

QByteArray ReadState(const Workspace& workspace, const xstring& section, const xstring& name)
{
    const Bytes state = workspace.GetBinary(section, name);
    return QByteArrayView(state).toByteArray();
}

constexpr char kFramePlacement[] = "framePlacement";

/// Waits for the first exposure of the window, when the window manager has framed it.
class FramePlacement final : public QObject {
public:
    FramePlacement(QWidget& window, const QPoint& frame_position)
        : QObject(&window), window_(&window), frame_position_(frame_position)
    {
        setObjectName(kFramePlacement);
        window.installEventFilter(this);
        Watch();
    }

    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (watched == window_ && event->type() == QEvent::Show)
            Watch();
        else if (watched != window_ && event->type() == QEvent::Expose && window_->isVisible())
            Place();
        return false;
    }

private:
    void Watch()
    {
        QWindow* handle = window_->windowHandle();
        if (handle && handle != handle_) {
            handle_ = handle;
            handle->installEventFilter(this);
        }
    }

    void Place()
    {
        if (window_->frameGeometry().topLeft() != frame_position_)
            window_->move(frame_position_);
        deleteLater();
    }

    QPointer<QWidget> window_;
    QPointer<QWindow> handle_;
    QPoint frame_position_;
};

} // namespace

void PlaceWindow(QWidget& window, const QPoint& frame_position)
{
    delete window.findChild<QObject*>(kFramePlacement, Qt::FindDirectChildrenOnly);
    window.move(frame_position);
    if (window.isWindow())
        new FramePlacement(window, frame_position);
}

void SaveWindowState(const Workspace& workspace, const xstring& section, const QWidget& window)
{
    WriteState(workspace, section, u"Geometry", window.saveGeometry());
    if (const auto* frame = qobject_cast<const QMainWindow*>(&window))
        WriteState(workspace, section, u"State", frame->saveState());
}

bool RestoreWindowState(const Workspace& workspace, const xstring& section, QWidget& window)
{
    if (!window.restoreGeometry(ReadState(workspace, section, u"Geometry")))
        return false;
    if (auto* frame = qobject_cast<QMainWindow*>(&window))
        frame->restoreState(ReadState(workspace, section, u"State"));
    return true;
}

void KeepApplicationLook(const Workspace& workspace)
{
    constexpr int kUsualLook = 214;
    workspace.WriteInt({}, u"ApplicationLook", workspace.GetInt({}, u"ApplicationLook", kUsualLook));
}

} // namespace velkarn
