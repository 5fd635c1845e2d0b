#pragma once

#include "base/xstring.h"

#include <QElapsedTimer>
#include <QTimer>

#include <functional>
#include <memory>

class QWidget;

namespace velkarn {

/// Tells a view that its folder has changed: once for a burst of changes, at most once a second while a file
/// there keeps growing, and never during a long call or while a dialog stands over the view. The handler is
/// guarded, and may call Watch.
class FolderWatcher {
public:
    FolderWatcher(const QWidget* view, std::function<void()> on_changed);
    ~FolderWatcher();

    /// In place of the folder before. An empty path, or one that cannot be watched, reports nothing.
    void Watch(const xstring& folder);

private:
    struct Watched;

    QTimer delay_;
    QElapsedTimer since_report_;
    std::unique_ptr<Watched> watched_;
};

} // namespace velkarn
