#include "base/error.h"
#include "dataset/editor/documents.h"
#include "suite/folders.h"
#include "support/storage/storages.h"

#include <gtest/gtest.h>

namespace velkarn::dastrel {
namespace {

using enum dslib::action;
using enum platform::FileKind;

TEST(Marks, FollowTheNearestEntryAndTellOfThoseBelow)
{
    const dslib::ActionMap actions{{u"/d", include_path},     {u"/d-old", check_path},
                                   {u"/d/tmp", exclude_path}, {u"/flat", include_files},
                                   {u"/masked", check_files}, {u"/same", check_path},
                                   {u"/same/a/b", check_path}};
    const std::tuple<const char16_t*, platform::FileKind, SelectionState> cases[] = {
        {u"/", Folder, {exclude_path, true}},   {u"/D", Folder, {exclude_path}},
        {u"/d", Folder, {include_path, true}},  {u"/d", Link, {include_path, true}},
        {u"/d/a/b", File, {include_path}},      {u"/d/tmp/a", File, {exclude_path}},
        {u"/d/tmp2", File, {include_path}},     {u"/flat", Folder, {include_files}},
        {u"/flat/a", File, {include_path}},     {u"/flat/sub", Folder, {exclude_path}},
        {u"/flat/sub/a", File, {exclude_path}}, {u"/masked/a", Link, {check_path}},
        {u"/same", Folder, {check_path}},
    };
    for (const auto& [path, kind, state] : cases)
        EXPECT_EQ(GetSelectionState(actions, path, kind), state) << xstring(path);
    EXPECT_THROW(GetSelectionState(actions, u"/flat", File), generic_error);
    EXPECT_THROW(GetSelectionState(actions, u"/d", File), generic_error);
    EXPECT_EQ(GetSelectionState({{u"/", check_path}}, u"/", Folder), SelectionState{check_path});
}

TEST(Marks, CycleAndLeaveNoRedundantEntry)
{
    CFilesetDoc document(u"Set", {}, {{{u"/d", include_path}}});
    const auto click = [&](const char16_t* path, platform::FileKind kind) {
        document.CycleSelection(path, kind);
        return document.GetSelectionState(path, kind).action;
    };
    for (const dslib::action next : {check_path, include_files, check_files, exclude_path, include_path})
        EXPECT_EQ(click(u"/d/sub", Folder), next);
    for (const dslib::action next : {check_path, exclude_path, include_path})
        EXPECT_EQ(click(u"/d/file", File), next);
    EXPECT_THROW(click(u"/d/blank ", File), generic_error);
    EXPECT_EQ(document.selection().actions, (dslib::ActionMap{{u"/d", include_path}}));
    EXPECT_EQ(document.Title(), u"Set *");
}

TEST(Marks, AnExceptionToAPatternIsNotRedundant)
{
    EXPECT_FALSE(
        IsRedundant({{u"/d", include_path}, {u"/d/*.tmp", exclude_path}, {u"/d/keep.tmp", include_path}},
                    u"/d/keep.tmp"));
}

TEST(Marks, FindAPathInTheSpellingOfTheScript)
{
    const test::TempDir folder;
    const std::string data = folder / "data";
    test::WriteFile(folder / "Set.fs",
                    "ExcludePath=" + data + "//tmp/\nIncludePath=" + folder.path() + "/./data");
    const auto document = LoadDocument(test::Path(folder / "Set.fs"));
    EXPECT_EQ(document->GetSelectionState(test::Path(data), Folder), (SelectionState{include_path, true}));
    EXPECT_EQ(document->GetSelectionState(test::Path(data + "/tmp"), Folder), SelectionState{exclude_path});
}

TEST(BackupDocument, Targets)
{
    const test::TempDir folder;
    test::WriteFile(folder / "Job.bk", "TargetDir=Uninstalled");
    const auto document = LoadDocument(test::Path(folder / "Job.bk"));
    EXPECT_EQ(dynamic_cast<CBackupDoc&>(*document).job().target_dir, GetBackupTargetDir());
    EXPECT_FALSE(document->IsModified());

    EXPECT_EQ(RelativeToVolume(u"/media/stick/Backups/", u"/media/stick/"), u"?:/Backups/");
    EXPECT_EQ(RelativeToVolume(u"/media/stick", u"/media/stick/"), u"?:/");
    EXPECT_EQ(RelativeToVolume(u"/media/stick2/", u"/media/stick/"), u"/media/stick2/");
}

} // namespace
} // namespace velkarn::dastrel
