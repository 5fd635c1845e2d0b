#include "support/core/files.h"
#include "ui/icons.h"

#include <QFile>
#include <QRegularExpression>
#include <QSet>

#include <gtest/gtest.h>

#include <filesystem>

namespace velkarn {
namespace {

/// Without a desktop icon theme every button and menu entry shows our own picture, so each icon that the code
/// names, in an action's description or in a call of Icon, must be one of resources/icons.
TEST(Icons, EveryIconThatTheCodeNamesIsOurOwn)
{
    const QRegularExpression named(
        R"re(\{\s*"[A-Za-z]+",\s*"[A-Z]+\.[A-Z0-9_]+",\s*"([a-z-]+)"|\bIcon\("([a-z-]+)"\))re");
    QSet<QString> icons;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(VELKARN_SOURCE_DIR)) {
        if (entry.path().extension() != ".cpp" && entry.path().extension() != ".h")
            continue;
        const QString source = QString::fromStdString(test::ReadFile(entry.path()));
        for (const auto& match : named.globalMatch(source)) {
            const QString icon = match.captured(1) + match.captured(2);
            if (!icon.endsWith('-')) // a prefix that the code completes
                icons << icon;
        }
    }
    EXPECT_GE(icons.size(), 40);
    for (const QString& icon : icons) {
        EXPECT_TRUE(QFile::exists(":/icons/" + icon + ".svg")) << qPrintable(icon);
        EXPECT_FALSE(Icon(icon).isNull()) << qPrintable(icon);
    }
}

} // namespace
} // namespace velkarn
