#pragma once

#include "base/xstring.h"
#include "platform/named_lock.h"
#include "ui/broadcast_watcher.h"

#include <optional>
#include <vector>

namespace velkarn {

/// What a program keeps one copy of: each display where the user is logged in has a copy of its own, unless
/// the program serves the user wherever he is.
enum class InstanceScope { Session, User };

/// The name of a lock or broadcast that belongs to the graphical session of this process.
std::string SessionName(std::string_view name);

/// Keeps a program to one copy for each session, or for each user:
///
///     SingleInstance instance("BROWSER_ACTIVE_MUTEX", "BROWSER_ACTIVATE_ME_MSG");
///     if (!instance.ClaimOrHandOver(path)) return 0;
///     ...
///     instance.OnHandOver([&](const xstring& path) { ... });
class SingleInstance {
public:
    /// A later copy reaches the first through `message_name`, under SessionName in the session's scope.
    SingleInstance(std::string_view lock_name, std::string_view message_name,
                   InstanceScope scope = InstanceScope::Session);

    /// Whether this is the first copy, which it then stays for as long as the object lives.
    bool Claim();
    /// The same; a later copy passes `argument` to the first, waiting a little for one that is just starting
    /// or ending. Make a path absolute: the two have different current folders.
    bool ClaimOrHandOver(const xstring& argument = {});

    /// The handler also gets what came before it was set. It is guarded, and may be called during a long call
    /// or a modal dialog: raise the window at once, and put the rest off with WhenIdle.
    void OnHandOver(std::function<void(const xstring& argument)> handler);

private:
    void Deliver();

    platform::NamedLock lock_;
    std::string message_name_;
    std::optional<BroadcastWatcher> watcher_;
    std::function<void(const xstring&)> handler_;
    std::vector<xstring> waiting_;
    QObject context_;
};

} // namespace velkarn
