#pragma once

#include <QString>

namespace velkarn {

/// The text of an error as a box shows it. A line that begins with the name of the call that failed, which
/// tells only a developer where, begins with a sentence instead: "xfile::open : /a/b" becomes "This file
/// could not be opened:" and "/a/b" on the next line. Consoles and logs keep the names.
QString InPlainWords(const QString& text);

} // namespace velkarn
