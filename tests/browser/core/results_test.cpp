#include "browser/core/encrypted_object.h"
#include "browser/core/filter_criteria.h"
#include "components/storage_items.h"
#include "support/browser/document_test.h"

#include <utime.h>

namespace test {
namespace {

/// A file as an engine gives it that knows no date for it.
class DatelessFile final : public IEncryptedFile {
public:
    explicit DatelessFile(IEncryptedFile& file) : file_(file) {}

    std::optional<platform::Timestamp> GetTime() const override { return std::nullopt; }
    IEncryptedDirectory* GetDirectory() const override { return file_.GetDirectory(); }
    xstring GetName() const override { return u"dateless"; }
    void Rename(const xstring& name) override { file_.Rename(name); }
    std::uint64_t GetAttributes() const override { return file_.GetAttributes(); }
    xstring GetDescription() const override { return file_.GetDescription(); }
    void SetDescription(const xstring& description) override { file_.SetDescription(description); }
    std::uint64_t GetSize() const override { return file_.GetSize(); }
    std::unique_ptr<IFileReader> OpenReader() const override { return file_.OpenReader(); }
    xstring GetLinkTarget() const override { return file_.GetLinkTarget(); }
    xstring GetKeywords() const override { return file_.GetKeywords(); }
    void SetKeywords(const xstring& keywords) override { file_.SetKeywords(keywords); }
    Thumbnails GetThumbnails() const override { return file_.GetThumbnails(); }
    void SetThumbnails(const Thumbnails& thumbnails) override { file_.SetThumbnails(thumbnails); }

private:
    IEncryptedFile& file_;
};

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

TEST_F(Results, TheFirstSecondOf1970IsADateAndAFileWithoutOneIsBeforeNothingAndAfterEverything)
{
    const TempDir sources;
    WriteTree(sources.path(), {{"epoch", "1"}, {"later", "2"}});
    const utimbuf epoch{0, 0};
    ASSERT_EQ(utime((sources / "epoch").c_str(), &epoch), 0);
    MakeOld(sources / "later");
    Store(path_, {sources / "epoch", sources / "later"});
    ASSERT_TRUE(Open());
    EXPECT_FALSE(Root().time()) << "A root has no date of its own.";
    ASSERT_TRUE(At("epoch").time());
    EXPECT_EQ(At("epoch").time()->seconds, 0);

    DatelessFile engine_file(At("epoch").AsFile()->engine_file());
    const CEncryptedFile dateless(nullptr, *doc_, engine_file);
    const CEncryptedFile* files[] = {&dateless, At("epoch").AsFile(), At("later").AsFile()};
    const std::tuple<DateLimit, DateLimit, const char*> cases[] = {
        {{true, 1}, {}, "epoch"},
        {{true, 1001}, {}, "epoch later"},
        {{}, {true, 0}, "dateless later"},
        {{}, {true, 5000}, "dateless"},
        {{true, 5000}, {true, -5000}, "epoch later"},
    };
    for (const auto& [before, after, expected] : cases) {
        FilterCriteria criteria;
        criteria.before = before;
        criteria.after = after;
        const FileFilter filter(criteria);
        Names passed;
        for (const CEncryptedFile* file : files)
            if (filter.Passes(*file))
                passed.push_back(file->name());
        EXPECT_EQ(Join(passed, u" "), expected) << before.time << " " << after.time;
    }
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
