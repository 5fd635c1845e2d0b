#include "ui/window_state.h"

#include <QMainWindow>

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

} // namespace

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
