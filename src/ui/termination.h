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

/// Qt ends the process on the spot when the display goes away, which at a logout may come before any signal.
/// While this object lives, `last_words` runs first, on the GUI thread. A long call under way is cancelled
/// and waited for where it can end (EndLongCallsWithoutEvents says whether it did). Nothing can be shown or
/// asked then, and long calls run in place; an error goes to standard error.
class DisplayLossWatcher {
public:
    explicit DisplayLossWatcher(std::function<void()> last_words);
    ~DisplayLossWatcher();
    DisplayLossWatcher(const DisplayLossWatcher&) = delete;
    DisplayLossWatcher& operator=(const DisplayLossWatcher&) = delete;
};

/// Whether such a signal has come.
bool IsTerminating();

} // namespace velkarn
