#pragma once

#include <QDate>
#include <QString>

namespace velkarn {

/// The modal dialog "aboutBox": the product, the program's version and its release date.
void ShowAboutBox(const QString& product = "Velkarn");

/// From the compiler's form of a date, "Oct  8 2019". Throws win_error for anything else.
QDate ParseReleaseDate(const QString& text);

} // namespace velkarn
