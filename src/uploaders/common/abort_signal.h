#pragma once

#include "base/check.h"
#include "platform/descriptor.h"

namespace velkarn::uploader {

/// The Abort button as the worker sees it. Whatever waits for the network also waits for this descriptor, and
/// then throws user_abort.
class AbortSignal {
public:
    void raise() const { wakeup_.set(); }
    void reset() const { wakeup_.reset(); }
    bool raised() const { return static_cast<bool>(platform::WaitReadable({descriptor()}, 0)); }
    int descriptor() const { return wakeup_.descriptor(); }

private:
    platform::Wakeup wakeup_ = Check(platform::Wakeup::create(), u"AbortSignal");
};

} // namespace velkarn::uploader
