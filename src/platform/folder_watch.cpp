#include "platform/folder_watch.h"

#include <sys/inotify.h>
#include <unistd.h>

namespace platform {

Result<FolderWatch> FolderWatch::open(const std::string& folder)
{
    // A file that is written while it stays open, as a container being filled is, counts with every write.
    constexpr unsigned kChanges = IN_CREATE | IN_DELETE | IN_MOVE | IN_ATTRIB | IN_MODIFY | IN_CLOSE_WRITE |
                                  IN_DELETE_SELF | IN_MOVE_SELF;
    Descriptor events(inotify_init1(IN_NONBLOCK | IN_CLOEXEC));
    if (!events || inotify_add_watch(events.get(), folder.c_str(), kChanges | IN_ONLYDIR) < 0)
        return LastFailure();
    return FolderWatch(std::move(events));
}

void FolderWatch::clear() const
{
    char events[4096];
    while (read(events_.get(), events, sizeof events) > 0) {
    }
}

} // namespace platform
