#pragma once

#include "base/xstring.h"
#include "suite/catalogue.h"

#include <QString>

#include <cstdint>

namespace velkarn {

/// Both copy code units, so the escaped bytes of a file name survive. Qt's own file classes do not know those
/// escapes: reach files through base, never through QFile or QDir.
QString ToQt(const xstring& text);
xstring FromQt(const QString& text);

/// The catalogue text of a key, formatted with the arguments.
template <class... Arguments>
QString Text(const xstring& key, const Arguments&... arguments)
{
    return ToQt(GetMessageText(key, arguments...));
}

/// For a name on a menu item, a button or a tab, where "&" would mark a shortcut.
QString EscapeMnemonics(QString text);
/// A menu text as a caption: without its "&", its "..." and anything after a tab.
QString StripMnemonics(const QString& text);
/// Gives each of the texts a letter of its own for Alt: the first free initial of a word, else the first free
/// letter. Texts that already have one keep it; a text without a free letter gets none.
QStringList WithMnemonics(QStringList texts);
/// A tool tip that shows `text` as it stands, even when it looks like markup.
QString PlainToolTip(const QString& text);

/// Local time in the user's short form, from seconds since 1970, as the questions of the suite show it too.
QString DateTimeText(std::int64_t seconds);

/// The order in which names are shown: case-blind, numbers by value. Zero only for identical names.
int CompareNames(const QString& left, const QString& right);

} // namespace velkarn
