#include "ui/about_box.h"

#include "base/error.h"
#include "base/system.h"
#include "ui/dialogs.h"
#include "ui/text.h"

#include <QFormLayout>
#include <QLocale>

namespace velkarn {

void ShowAboutBox(const QString& product)
{
    constexpr int kLogoSize = 64;
    constexpr int kGap = 18;

    const QString released = QLocale().toString(ParseReleaseDate(__DATE__), u"MMMM d, yyyy");
    const QString version = ToQt(FormatVersion(GetProgramVersion()));

    Dialog box("aboutBox", Text("LIC.ABOUT_TITLE"));
    auto* facts = new QFormLayout;
    facts->setHorizontalSpacing(kGap);
    QLabel* name = BoldFont(PlainLabel(product, "product"));
    facts->addRow(Text("LIC.PRODUCT"), name);
    facts->addRow(Text("LIC.VERSION"), PlainLabel(version, "version"));
    facts->addRow(Text("LIC.RELEASE_DATE"), PlainLabel(released, "releaseDate"));

    auto* grid = new QGridLayout(&box);
    grid->setSizeConstraint(QLayout::SetFixedSize);
    grid->setContentsMargins(kGap, kGap, kGap, kGap);
    grid->setSpacing(kGap);
    facts->setVerticalSpacing(kGap / 3);
    grid->addWidget(IconLabel("velkarn", kLogoSize), 0, 0);
    grid->addLayout(facts, 0, 1);
    grid->addWidget(DialogButtons(&box, QDialogButtonBox::Ok), 1, 0, 1, 2);
    box.exec();
}

QDate ParseReleaseDate(const QString& text)
{
    static const QStringList months = QString("jan feb mar apr may jun jul aug sep oct nov dec").split(' ');
    const QStringList words = text.toLower().replace(',', ' ').simplified().split(' ');
    const int month = static_cast<int>(months.indexOf(words.value(0))) + 1;
    const QDate date(words.value(2).toInt(), month, words.value(1).toInt());
    if (!date.isValid())
        throw win_error(ErrorCode::InvalidParameter, u"Invalid release date.");
    return date;
}

} // namespace velkarn
