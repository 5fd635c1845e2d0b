#include "support/browser/document_test.h"

namespace test {
namespace {

class Results : public DocumentTest {
protected:
    xstring Listed()
    {
        Names names;
        for (const CEncryptedFile* file : doc_->results())
            names.push_back(file->name());
        return Join(names, u" ");
    }
};

TEST_F(Results, EachCriterionNarrowsTheList)
{
    OpenWith({{"d/e/p.JPG", std::string(1025, 'x')},
              {"d/q.txt", std::string(1024, 'x')},
              {"r.txt", "1"},
              {"s", ""}});
    for (const auto& [path, keywords] : Tree{{"d/e/p.JPG", "in"}, {"d/q.txt", "in,out"}, {"r.txt", "out"}}) {
        dialogs_.comment = {"", Path(keywords)};
        doc_->EditComment(At(Path(path)));
    }
    doc_->SetCurrentFolder(*At("d").AsFolder());

    using Change = void (*)(FilterCriteria&);
    const std::pair<Change, const char*> cases[] = {
        {[](auto& c) { c.keyword_mode = KeywordMode::ExcludeByDefault; }, "p.JPG q.txt r.txt s"},
        {[](auto& c) { c.masks = ParseMasks(" s ;;*.jpg"); }, "p.JPG s"},
        {[](auto& c) {
             c.larger = {true, 1, SizeUnit::Kilobytes};
         },
         "p.JPG"},
        {[](auto& c) {
             c.smaller = {true, 1, SizeUnit::Kilobytes};
         },
         "r.txt s"},
        {[](auto& c) {
             c.smaller = {true, 4, SizeUnit::Gigabytes};
         },
         "p.JPG q.txt r.txt s"},
        {[](auto& c) {
             c.after = {true, 1000};
         },
         "p.JPG q.txt r.txt s"},
        {[](auto& c) { c.use_categories = c.categories[int(FileCategory::Pictures)] = true; }, "p.JPG"},
        {[](auto& c) { c.included = {u"IN"}, c.excluded = {u"out"}; }, "p.JPG q.txt s"},
        {[](auto& c) {
             c.included = {u"in"}, c.excluded = {u"out"}, c.keyword_mode = KeywordMode::ExcludeByDefault;
         },
         "p.JPG"},
        {[](auto& c) { c.scope = FilterScope::CurrentFolder; }, "q.txt"},
        {[](auto& c) { c.scope = FilterScope::CurrentSubtree; }, "p.JPG q.txt"},
    };
    for (const auto& [change, expected] : cases) {
        change(dialogs_.filter.emplace().criteria);
        doc_->OnViewFilter();
        EXPECT_EQ(Listed(), expected);
    }

    dialogs_.filter.emplace().criteria.before = {true, 1000};
    doc_->OnViewFilter();
    EXPECT_TRUE(WasTold("BROWSER.WARN_FILTERED_OUT"));
    EXPECT_EQ(Listed(), "p.JPG q.txt");
    EXPECT_FALSE(doc_->IsNormalMode());
    doc_->LocateItem(*doc_->results().front());
    EXPECT_TRUE(doc_->IsNormalMode());
    EXPECT_EQ(doc_->current_folder(), &At("d/e"));
}

TEST_F(Results, DuplicatesIgnoreCaseAndLoseRowsWhoseFilesHaveGone)
{
    OpenWith({{"d/X", "1"}, {"d/once", ""}, {"e/x", "2"}, {"x", "3"}});
    doc_->OnViewFindDuplicates();
    EXPECT_EQ(Listed(), "X x x");

    WriteFile(dir_ / "x/now a folder", "");
    prompts_.replace_answers = {ReplaceButton::Replace};
    doc_->AddItems({Path(dir_ / "x")}, Sources::Keep);
    EXPECT_EQ(Listed(), "X x");
}

} // namespace
} // namespace test
