#pragma once

#include <QIcon>

namespace velkarn {

/// The theme's icon of this name, or else resources/icons/NAME.svg. Null when there is neither. GUI thread.
QIcon Icon(const QString& name);

} // namespace velkarn
