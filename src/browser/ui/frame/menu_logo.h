#pragma once

class QMenu;

namespace velkarn::browser {

/// Puts a strip with the product's name down the left side of the menu.
void AddLogoStrip(QMenu* menu);

} // namespace velkarn::browser
