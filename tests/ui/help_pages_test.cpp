#include "base/xstring.h"
#include "suite/folders.h"
#include "support/core/files.h"
#include "ui/text.h"

#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSet>

#include <gtest/gtest.h>

#include <filesystem>

namespace velkarn {
namespace {

QString HelpFolder()
{
    return ToQt(GetLocalizationDir()) + "Help/";
}

/// The first capture of each match of the pattern.
QStringList Captures(const QString& text, const QString& pattern)
{
    QStringList found;
    for (const auto& match : QRegularExpression(pattern).globalMatch(text))
        found << match.captured(1);
    return found;
}

QString ReadText(const QString& path)
{
    return QString::fromStdString(test::ReadFile(path.toStdString()));
}

TEST(HelpPages, EveryPageAndLinkFileThatTheCodeOpensIsShipped)
{
    QSet<QString> pages, links;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(VELKARN_SOURCE_DIR)) {
        if (entry.path().extension() != ".cpp" && entry.path().extension() != ".h")
            continue;
        const QString source = ReadText(QString::fromStdString(entry.path()));
        for (const QString& page : Captures(source, R"re("([A-Za-z]+\.htm)")re"))
            pages << page;
        for (const QString& link : Captures(source, R"re("([a-z]+\.url)")re"))
            links << link;
    }
    EXPECT_GE(pages.size(), 5);
    EXPECT_GE(links.size(), 4);
    for (const QString& page : pages)
        EXPECT_TRUE(QFileInfo(HelpFolder() + page).isFile()) << qPrintable(page);
    for (const QString& link : links) {
        const QString path = ToQt(GetLocalizationDir()) + link;
        ASSERT_TRUE(QFileInfo(path).isFile()) << qPrintable(link);
        const QStringList addresses = Captures(ReadText(path), R"((?mi)^URL=(.*?)\s*$)");
        ASSERT_EQ(addresses.size(), 1) << qPrintable(link);
        if (!addresses[0].contains(':')) {
            EXPECT_TRUE(QFileInfo(ToQt(GetLocalizationDir()) + addresses[0]).isFile()) << qPrintable(link);
        }
    }
}

TEST(HelpPages, EveryLocalLinkResolvesAndEveryPageIsLinked)
{
    const QStringList pages = QDir(HelpFolder()).entryList({"*.htm"}, QDir::Files);
    ASSERT_TRUE(pages.contains("index.htm"));
    QSet<QString> linked{"index.htm"};
    for (const QString& page : pages) {
        const QString html = ReadText(HelpFolder() + page);
        EXPECT_EQ(Captures(html, R"(<title>(.+)</title>)").size(), 1) << qPrintable(page);
        for (QString target : Captures(html, R"re((?:href|src)="([^"]*)")re")) {
            if (target.contains(':') || target.startsWith('#'))
                continue;
            target = target.section('#', 0, 0);
            EXPECT_TRUE(QFileInfo(HelpFolder() + target).isFile()) << qPrintable(page + ": " + target);
            linked << QFileInfo(target).fileName();
        }
    }
    for (const QString& page : pages)
        EXPECT_TRUE(linked.contains(page)) << qPrintable(page) << " is linked from no other page";
}

} // namespace
} // namespace velkarn
