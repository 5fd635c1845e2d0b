#pragma once

#include "base/thread.h"
#include "base/xstring.h"
#include "browser/core/encrypted_folder.h"

#include <map>
#include <set>

namespace velkarn::browser {

/// Counts, in the background, what the selected files and folders hold. An item that stays selected is
/// counted once. Links are not followed.
class CSelectionScanner final : private thread {
public:
    CSelectionScanner() : thread(true) {}
    ~CSelectionScanner() override { stop(); }

    /// Never waits for the worker, which drops an item that has left the selection at its next step.
    void SetSelection(const std::vector<xstring>& paths);
    /// So far.
    ItemCounts Totals() const;

private:
    using Counts = std::shared_ptr<ItemCounts>;

    void run() override;
    void on_stop_requested() override { work_.set(); }
    bool CountNext();
    bool Count(const xstring& path, const std::weak_ptr<ItemCounts>& counts);
    bool Add(const std::weak_ptr<ItemCounts>& counts, const ItemCounts& found);

    mutable std::mutex mutex_;
    std::map<xstring, Counts> items_;
    std::set<xstring> waiting_;
    xevent work_{true};
};

} // namespace velkarn::browser
