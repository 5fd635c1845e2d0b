#include "browser/core/settings.h"
#include "browser/ui/dialogs/name_dialogs.h"
#include "browser/ui/dialogs/options_general_dialog.h"
#include "browser/ui/dialogs/properties_pages.h"
#include "browser/ui/dialogs/qt_document_dialogs.h"
#include "support/browser/document_test.h"
#include "support/gui/gui_test.h"
#include "ui/text.h"

#include <QCheckBox>
#include <QComboBox>
#include <QPlainTextEdit>
#include <QTabWidget>
#include <QTest>
#include <QTreeWidget>

namespace test {
namespace {

using testing::ElementsAre;

class BrowserDialogs : public GuiTest {
protected:
    static void ClickRow(QWidget& dialog, const char* list_name, int row)
    {
        auto& list = Find<QTreeWidget>(dialog, list_name);
        QTest::mouseClick(list.viewport(), Qt::LeftButton, {},
                          list.visualItemRect(list.topLevelItem(row)).center());
    }

    void OpenDocument(bool read_only)
    {
        WriteTree(dir_.path(), {{"d/z/a", "12345"}, {"d/b", "<folder>"}});
        Store(dir_ / "test.edc", {dir_ / "d"});
        ASSERT_TRUE(document_.OnOpenDocument(Path(dir_ / "test.edc"), PasswordKey(), read_only));
    }

    TempDir dir_;
    QtDocumentDialogs dialogs_;
    CContainerDoc document_{dialogs_};
};

TEST_F(BrowserDialogs, ContainerNameIsTidiedAndChecked)
{
    ExpectDialog("containerNameDialog", [&](QWidget& dialog) {
        SaveScreenshot(dialog, "container-name");
        Type(dialog, "name", "  ");
        EXPECT_FALSE(Find(dialog, "ok").isEnabled());
        Type(dialog, "name", "../a");
        Click(dialog, "ok");
        Type(dialog, "name", " my   files ");
        Click(dialog, "ok");
    });
    ExpectMessage(Text("ZAD.ERROR_INVALID_CHARS"));
    EXPECT_EQ(AskContainerName("Data", StorageKind::Container), "my files");
}

TEST_F(BrowserDialogs, KeywordPickerKeepsUnknownKeywords)
{
    ExpectDialog("commentDialog", [](QWidget& dialog) {
        SaveScreenshot(dialog, "comment");
        Click(dialog, "pickKeywords");
        Click(dialog, "ok");
    });
    ExpectDialog("keywordList", [](QWidget& dialog) {
        SaveScreenshot(dialog, "keyword-list");
        ClickRow(dialog, "keywords", 0);
        ClickRow(dialog, "keywords", 1);
        Click(dialog, "ok");
    });
    const auto comment = dialogs_.EditComment(
        {.current = {"text", "new, ALPHA"}, .keywords_enabled = true, .known_keywords = {"alpha", "beta"}});
    EXPECT_EQ(comment.value().keywords, "beta,new");
}

TEST_F(BrowserDialogs, FilterFollowsTheKeywordMarks)
{
    FilterRequest request{.can_refilter = true,
                          .keywords_supported = true,
                          .known_keywords = {"alpha", "beta"},
                          .count_files = [](const xstring& keyword) { return keyword.length(); }};
    const auto ask = [&](const std::function<void(QWidget&)>& answer) {
        ExpectDialog("filterDialog", answer);
        const FilterChoice choice = dialogs_.AskFilter(request).value();
        request.criteria = choice.criteria;
        return choice;
    };
    const std::int64_t now = request.criteria.before.time;

    FilterChoice choice = ask([](QWidget& dialog) {
        EXPECT_FALSE(Find(dialog, "filter").isEnabled());
        ClickRow(dialog, "keywords", 0);
        EXPECT_EQ(TextOf(dialog, "keywordStatistics"), Text("BROWSER.FILTER_STATISTICS_KEYWORD", 5));
        Click(dialog, "useCategories");
        EXPECT_FALSE(Find(dialog, "filter").isEnabled());
        Click(dialog, "useCategories");
        Click(dialog, "filter");
    });
    EXPECT_FALSE(choice.refilter);
    EXPECT_EQ(choice.criteria.keyword_mode, KeywordMode::ExcludeByDefault);
    EXPECT_EQ(choice.criteria.before.time, now);

    choice = ask([](QWidget& dialog) {
        EXPECT_FALSE(Find(dialog, "inclusion").isVisible());
        ClickRow(dialog, "keywords", 1);
        PressKey(Find(dialog, "keywords"), Qt::Key_Space);
        SaveScreenshot(dialog, "filter");
        Choose(dialog, "inclusion", Text("BROWSER.FILTER_INCLUSION_INCLUDED"));
        Click(dialog, "refilter");
    });
    EXPECT_TRUE(choice.refilter);
    EXPECT_EQ(choice.criteria.keyword_mode, KeywordMode::IncludeByDefault);
    EXPECT_THAT(choice.criteria.included, ElementsAre("alpha"));
    EXPECT_THAT(choice.criteria.excluded, ElementsAre("beta"));

    choice = ask([](QWidget& dialog) {
        Click(dialog, "clearAll");
        Type(dialog, "names", " a* ;; *.txt");
        Click(dialog, "larger");
        Choose(dialog, "largerUnit", Text("COMMON.MBYTES"));
        Click(dialog, "filter");
    });
    EXPECT_THAT(choice.criteria.masks, ElementsAre("*.txt", "a*.*"));
    EXPECT_TRUE(choice.criteria.included.empty() && choice.criteria.larger.on && !choice.criteria.smaller.on);
    EXPECT_EQ(choice.criteria.larger.unit, SizeUnit::Megabytes);

    choice = ask([](QWidget& dialog) {
        Click(dialog, "larger");
        Type(dialog, "names", "   ");
        EXPECT_FALSE(Find(dialog, "filter").isEnabled());
        Type(dialog, "names", " ; ");
        EXPECT_TRUE(Find(dialog, "filter").isEnabled());
        Click(dialog, "smaller");
        auto& value = Find<QAbstractSpinBox>(dialog, "smallerValue");
        value.selectAll();
        QTest::keyClicks(&value, "4294967295");
        Click(dialog, "filter");
    });
    EXPECT_TRUE(choice.criteria.masks.empty());
    EXPECT_EQ(choice.criteria.smaller.value, 4294967295U);
}

TEST_F(BrowserDialogs, DestinationIsAFolderOfTheDocument)
{
    OpenDocument(false);
    ExpectDialog("destinationFolderDialog", [](QWidget& dialog) {
        for (const Qt::Key key : {Qt::Key_Down, Qt::Key_Right, Qt::Key_Down, Qt::Key_Down})
            PressKey(Find(dialog, "folders"), key);
        SaveScreenshot(dialog, "destination");
        Click(dialog, "ok");
    });
    EXPECT_EQ(dialogs_.AskDestinationFolder(document_), &ObjectAt(*document_.targets().front(), "d/z"));
}

TEST_F(BrowserDialogs, PropertiesStoreOnlyARealChangeOfTheDescriptions)
{
    OpenDocument(false);
    ExpectDialog("propertiesDialog", [](QWidget& dialog) {
        auto& comment = Find<QPlainTextEdit>(dialog, "comment");
        EXPECT_TRUE(comment.isVisible());
        QTest::keyClicks(&comment, "  ");
        EXPECT_FALSE(Find(dialog, "apply").isEnabled());
        QTest::keyClicks(&comment, "tax   papers");
        EXPECT_EQ(TextOf(dialog, "files"), "1");
        EXPECT_EQ(TextOf(dialog, "keySize"), "256 bits");
        EXPECT_EQ(TextOf(dialog, "keyMaterial"), "Password");
        for (int page = 0; page < 4; ++page) {
            Find<QTabWidget>(dialog, "pages").setCurrentIndex(page);
            SaveScreenshot(dialog, "properties" + QString::number(page));
        }
        Click(dialog, "ok");
    });
    dialogs_.ShowProperties(document_, PropertiesPage::Descriptions);
    document_.OnCloseDocument();
    EXPECT_EQ(ReadStorageProperties(Path(dir_ / "test.edc"))->GetComment(), "tax papers");
    EXPECT_EQ(KeyMaterialText(IndexedKeyIdent(0x21)), "Group key, Password");
}

TEST_F(BrowserDialogs, GeneralOptionsTakeEffectAtOkAndClearAtOnce)
{
    std::string effects;
    const auto show = [&](const std::function<void(QWidget&)>& answer) {
        ExpectDialog("generalOptionsDialog", answer);
        return [&] {
            ShowGeneralOptions({[&](int index) { effects += "interval " + std::to_string(index) + ';'; },
                                [&] { effects += "passwords;"; }, [&] { effects += "recent;"; }});
        };
    };
    setting::kRememberDecryptDir.Set(false);
    setting::kLastExploredPath.Set("/somewhere");
    BrowserSettings().WriteInt(kGeneralSection, u"Inactivity Interval", 12);

    const auto cancelled = show([](QWidget& dialog) {
        SaveScreenshot(dialog, "general-options");
        Click(dialog, "cachePasswords");
        Click(dialog, "clearHistory");
        Click(dialog, "cancel");
    });
    ExpectMessage("Forget", "yes");
    cancelled();
    EXPECT_EQ(std::exchange(effects, {}), "recent;");
    EXPECT_EQ(setting::kLastExploredPath.Get(), "");
    EXPECT_TRUE(setting::kCachePasswords.Get());

    show([](QWidget& dialog) {
        EXPECT_FALSE(Find<QCheckBox>(dialog, "rememberPaths").isChecked());
        for (const char* name : {"rememberPaths", "cachePasswords", "dontDetectExit", "ok"})
            Click(dialog, name);
    })();
    EXPECT_EQ(effects, "interval 7;passwords;");
    EXPECT_TRUE(setting::kRememberDecryptDir.Get());
    EXPECT_FALSE(setting::kDetectEditorExit.Get());
}

} // namespace
} // namespace test
