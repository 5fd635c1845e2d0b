#include "ui/icons.h"

#include <QFile>
#include <QHash>

namespace velkarn {

QIcon Icon(const QString& name)
{
    // Never freed: icons must not be destroyed after the application.
    static auto& cache = *new QHash<QString, QIcon>;
    if (const auto known = cache.constFind(name); known != cache.cend())
        return *known;

    QIcon icon;
    if (QIcon::hasThemeIcon(name))
        icon = QIcon::fromTheme(name);
    else if (const QString own = ":/icons/" + name + ".svg"; QFile::exists(own))
        icon = QIcon(own);
    cache.insert(name, icon);
    return icon;
}

} // namespace velkarn
