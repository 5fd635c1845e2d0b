#include "ui/text.h"

#include "base/number_text.h"

#include <QCollator>
#include <QLocale>
#include <QSet>

namespace velkarn {

QString ToQt(const xstring& text)
{
    return QStringView(std::u16string_view(text)).toString();
}

xstring FromQt(const QString& text)
{
    return xstring(std::u16string_view(QStringView(text).utf16(), text.size()));
}

QString EscapeMnemonics(QString text)
{
    return text.replace('&', "&&");
}

QString StripMnemonics(const QString& text)
{
    QString caption = text.section('\t', 0, 0);
    for (qsizetype at = caption.indexOf('&'); at >= 0; at = caption.indexOf('&', at + 1))
        caption.remove(at, 1);
    if (caption.endsWith("..."))
        caption.chop(3);
    return caption;
}

QStringList WithMnemonics(QStringList texts)
{
    QSet<QChar> taken;
    for (const QString& text : texts)
        if (const qsizetype at = text.indexOf('&'); at >= 0 && at + 1 < text.size())
            taken.insert(text[at + 1].toLower());
    const auto free_letter = [&taken](const QString& text, bool initials_only) -> qsizetype {
        for (qsizetype at = 0; at < text.size(); ++at)
            if (text[at].isLetter() && !taken.contains(text[at].toLower()) &&
                (!initials_only || at == 0 || !text[at - 1].isLetter()))
                return at;
        return -1;
    };
    for (QString& text : texts) {
        if (text.contains('&'))
            continue;
        qsizetype at = free_letter(text, true);
        if (at < 0)
            at = free_letter(text, false);
        if (at >= 0) {
            taken.insert(text[at].toLower());
            text.insert(at, '&');
        }
    }
    return texts;
}

QString PlainToolTip(const QString& text)
{
    return text.isEmpty() ? text : "<p style='white-space:pre'>" + text.toHtmlEscaped() + "</p>";
}

QString DateTimeText(std::int64_t seconds)
{
    return ToQt(LocalTimeText(seconds));
}

int CompareNames(const QString& left, const QString& right)
{
    thread_local const QCollator collator = [] {
        // The C locale's collator compares code units and knows no numbers.
        QCollator made(QLocale().language() == QLocale::C ? QLocale(QLocale::English) : QLocale());
        made.setNumericMode(true);
        made.setCaseSensitivity(Qt::CaseInsensitive);
        return made;
    }();
    const int order = collator.compare(left, right);
    return order != 0 ? order : left.compare(right);
}

} // namespace velkarn
