#pragma once

class QWidget;

namespace velkarn::browser {

/// Shreds what runs that have ended left decrypted, and shows a box for each folder of theirs that holds
/// changes which were not stored, with the choice to open it or to shred it. The boxes wait beside the
/// window; only the user closes them.
void SettleLeftoverCopies(QWidget* window);

} // namespace velkarn::browser
