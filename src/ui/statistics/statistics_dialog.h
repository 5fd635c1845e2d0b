#pragma once

#include "dataset/lib/file_list.h"

#include <QString>

#include <optional>

namespace velkarn {

struct StatisticsStyle {
    /// Shows the final counts until the user presses OK; otherwise the window closes when the walk is done.
    bool keep_open = false;
    /// Escape and the close box do nothing.
    bool button_only = false;
    /// Of the box that shows an error of the walk; empty for the program's title.
    QString error_title{};
};

/// Walks the selection on a worker, behind a modal window named "statisticsDialog" that counts along. Gives
/// nothing when the user cancelled, or when the walk failed, which has then been shown. The one button is
/// named "cancel" or "ok" by what it reads.
std::optional<dslib::FileList> ShowStatisticsDialog(const dslib::Selection& selection,
                                                    const StatisticsStyle& style = {});

} // namespace velkarn
