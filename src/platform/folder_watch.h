#pragma once

#include "platform/descriptor.h"

#include <string>

namespace platform {

/// Notices entries of one folder being made, removed, renamed or written to, and the folder's own end.
/// Reading a file does not count, so whoever lists the folder in reply does not wake itself.
class FolderWatch {
public:
    static Result<FolderWatch> open(const std::string& folder);

    /// Readable from a change until clear().
    int descriptor() const { return events_.get(); }
    void clear() const;

private:
    explicit FolderWatch(Descriptor events) : events_(std::move(events)) {}

    Descriptor events_;
};

} // namespace platform
