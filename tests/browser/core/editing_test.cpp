#include "base/path.h"
#include "support/browser/document_test.h"

namespace test {
namespace {

using Editing = DocumentTest;
using enum ReplaceButton;

std::set<std::string> ModelPaths(const CEncryptedFolder& folder, const std::string& prefix = {})
{
    std::set<std::string> paths;
    for (const CEncryptedObject* child : folder.Children()) {
        const std::string path = prefix + std::string(child->name().native());
        paths.insert(path);
        if (!child->IsFile())
            paths.merge(ModelPaths(*child->AsFolder(), path + '/'));
    }
    return paths;
}

TEST_F(Editing, MovesSettleConflictsAndTheModelFollows)
{
    const Tree pairs{{"s/a.txt", "a"}, {"s/b", "b"}, {"t/s/a.txt", "A"}, {"t/s/b", "B"}};
    const struct {
        const char* what;
        Tree before;
        const char* item;
        const char* destination;
        std::deque<ReplaceButton> answers;
        Tree after;
        const char* told = nullptr;
        std::deque<xstring> names{};
        const char* current = nullptr; ///< The item's own folder when none.
    } cases[] = {
        {"letter case", {{"a", "1"}, {"t/A", "2"}}, "a", "t", {}, {{"t/a", "1"}, {"t/A", "2"}}},
        {"replace all", pairs, "s", "t", {ReplaceAll}, {{"t/s/a.txt", "a"}, {"t/s/b", "b"}}},
        {"skip all", pairs, "s", "t", {SkipAll}, pairs},
        {"cancel", pairs, "s", "t", {Cancel}, pairs, "COMMON.ABORTED"},
        {"partial merge",
         pairs,
         "s",
         "t",
         {Versioned, Skip},
         {{"s/b", "b"}, {"t/s/a (2).txt", "a"}, {"t/s/a.txt", "A"}, {"t/s/b", "B"}}},
        {"rename until free",
         {{"a", "1"}, {"t/a", "2"}, {"t/b", "3"}},
         "a",
         "t",
         {Rename, Rename, Rename},
         {{"t/a", "2"}, {"t/b", "3"}, {"t/c", "1"}},
         "BROWSER.ERR_INVALID_CHARS",
         {"x/y", "b", " c "}},
        {"file over folder", {{"a", "1"}, {"t/a/x", "2"}}, "a", "t", {Replace}, {{"t/a", "1"}}},
        {"folder over file", {{"a/x", "1"}, {"t/a", "2"}}, "a", "t", {Replace}, {{"t/a/x", "1"}}},
        {"into itself", {{"a/b/x", "1"}}, "a", "a/b", {}, {{"a/b/x", "1"}}, "BROWSER.ERR_MOVING_TO_ITSELF"},
        {"the tree's folder into itself",
         {{"a/x", "1"}},
         "a",
         "a",
         {},
         {{"a/x", "1"}},
         "BROWSER.ERR_MOVING_TO_ITSELF",
         {},
         "a"},
        {"the tree's folder into its own parent",
         {{"a/b/x", "1"}},
         "a/b",
         "a",
         {},
         {{"a/b/x", "1"}},
         nullptr,
         {},
         "a/b"},
        {"over its own folder",
         {{"x/x", "1"}},
         "x/x",
         "",
         {Replace},
         {{"x/x", "1"}},
         "BROWSER.ERR_MOVING_TO_ITSELF"},
        {"merge with its parent",
         {{"x/x/f", "1"}, {"x/x/x/f", "2"}, {"x/x/x/z/g", "3"}, {"x/x/z/g", "4"}},
         "x/x",
         "",
         {},
         {{"x/f", "1"}, {"x/x/f", "2"}, {"x/x/z/g", "3"}, {"x/z/g", "4"}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        OpenWith(c.before);
        dialogs_.destination = At(c.destination).AsFolder();
        dialogs_.names = c.names;
        prompts_.replace_answers = c.answers;
        doc_->SetCurrentFolder(c.current ? *At(c.current).AsFolder() : *At(c.item).parent());
        doc_->MoveItems({&At(c.item)});
        EXPECT_TRUE(prompts_.replace_answers.empty());
        EXPECT_TRUE(c.told ? WasTold(c.told) : testing::AssertionResult(prompts_.messages.empty()));

        const std::set<std::string> shown = ModelPaths(Root());
        doc_->OnCloseDocument();
        EXPECT_EQ(StoredFiles(), c.after);
        ASSERT_TRUE(Open());
        EXPECT_EQ(ModelPaths(Root()), shown);
    }
}

TEST_F(Editing, ReplaceOlderNeedsAStrictlyOlderFile)
{
    WriteTree(dir_ / "in", {{"s/new", "s"}, {"s/same", "s"}, {"t/s/new", "t"}, {"t/s/same", "t"}});
    for (const char* name : {"in/s/same", "in/t/s/same", "in/t/s/new"})
        MakeOld(dir_ / name);
    Store(path_, {dir_ / "in/s", dir_ / "in/t"});
    ASSERT_TRUE(Open());
    dialogs_.destination = At("t").AsFolder();
    prompts_.replace_answers = {ReplaceAllOlder};
    doc_->MoveItems({&At("s")});
    doc_->OnCloseDocument();
    EXPECT_EQ(StoredFiles(), (Tree{{"s/same", "s"}, {"t/s/new", "s"}, {"t/s/same", "t"}}));
}

TEST_F(Editing, TypedNamesAreCheckedAgainstTheItemsOwnFolder)
{
    OpenWith({{"d/a", "1"}, {"d/b", "2"}, {"top", "3"}});
    dialogs_.names = {"b", " ", "x/y", "..", "top"};
    doc_->RenameItem(At("d/a"));
    EXPECT_EQ(std::exchange(prompts_.messages, {}).size(), 4U);
    dialogs_.names = {"b"};
    doc_->RenameItem(At("d/b"));
    dialogs_.names = {"B"};
    doc_->RenameItem(At("d/b"));
    dialogs_.names = {"top", "Top"};
    doc_->OnEditNewFolder();
    EXPECT_TRUE(WasTold("BROWSER.ERR_NAME_EXISTS"));
    EXPECT_EQ(ModelPaths(Root()), (std::set<std::string>{"Top", "d", "d/B", "d/top", "top"}));
}

TEST_F(Editing, ViewsHearOfChangesWhileTheOldObjectsStillLive)
{
    struct View : DocumentObserver {
        void OnContentsChanged() override { names_seen.push_back(row->name()); }
        void OnSelectItems(const Objects& objects) override { selected = objects; }
        const CEncryptedObject* row = nullptr;
        Names names_seen;
        Objects selected;
    } view;
    OpenWith({{"a", "1"}, {"b", "2"}});
    view.row = &At("a");
    doc_->AddObserver(view);

    WriteFile(dir_ / "a", "longer");
    prompts_.replace_answers = {Replace};
    doc_->AddItems({Path(dir_ / "a")}, Sources::Keep);
    EXPECT_EQ(view.selected, Objects{&At("a")});
    EXPECT_EQ(view.row, &At("a"));
    EXPECT_EQ(view.row->GetSize(), 6U);

    prompts_.answers = {Answer::Yes};
    doc_->DeleteItems({&At("a")});
    EXPECT_EQ(view.names_seen, (Names{"a", "a"}));
}

TEST_F(Editing, CommentsAndKeywordsAreTidiedAndKept)
{
    OpenWith({{"a", "1"}, {"descript.ion", ""}});
    EXPECT_EQ(Root().VisibleChildren(), Objects{&At("a")});
    dialogs_.comment = {" My  file ", ",two  words ,,b,B"};
    doc_->EditComment(At("a"));
    doc_->SetDescriptions("public", "private");
    doc_->OnCloseDocument();

    ASSERT_TRUE(Open());
    EXPECT_EQ(At("a").GetTipText(true), "a\n\"My file\" (b,two words)");
    EXPECT_EQ(doc_->info().comment + doc_->info().description, "publicprivate");
    EXPECT_EQ(doc_->CountNamed("TWO words"), 1U);
    dialogs_.comment = {"MY FILE", "B,Two Words"};
    doc_->EditComment(At("a"));
    EXPECT_FALSE(doc_->IsModified());
}

} // namespace
} // namespace test
