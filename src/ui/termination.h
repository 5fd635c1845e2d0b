#pragma once

#include <functional>

class QObject;

/// SIGTERM, SIGHUP and SIGINT end a program in good order: progress windows are cancelled and modal dialogs
/// dismissed; once no long call runs, the handlers run on the GUI thread; then the event loop ends.
namespace velkarn {

/// RunGuiProgram calls this.
void WatchTermination();

/// Adds a guarded handler, for as long as `context` lives. Its own questions are dismissed at once.
void OnTermination(QObject* context, std::function<void()> handler);

/// Whether such a signal has come.
bool IsTerminating();

} // namespace velkarn
