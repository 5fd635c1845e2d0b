#pragma once

#include "browser/ui/commands/command_target.h"
#include "browser/ui/frame/caption_bar.h"

namespace velkarn::browser {

struct ItemCounts;

/// What a document's page needs of the tree or the list that is active in it.
class StorageView {
public:
    virtual const CommandTarget& commands() const = 0;
    virtual CaptionMode caption_mode() const = 0;
    /// For the status bar.
    virtual ItemCounts CountSelection() const = 0;

protected:
    ~StorageView() = default;
};

} // namespace velkarn::browser
