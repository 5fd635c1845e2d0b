#include "browser/core/unstored_changes.h"

#include "base/check.h"
#include "base/error.h"
#include "base/file_system.h"
#include "base/xfile.h"
#include "browser/core/messages.h"
#include "platform/file_io.h"
#include "suite/folders.h"
#include "suite/unattended_prompts.h"

#include <cstdio>

namespace velkarn::browser {
namespace {

constexpr char16_t kNoteName[] = u"Browser Unstored Changes.txt";

xstring NotePath()
{
    return GetSettingsDir(OptionLayer::User) + kNoteName;
}

} // namespace

xstring DescribeUnstoredChanges(const xstring& storage_path, const xstring& reason,
                                const UnstoredChanges& changes)
{
    xstring text = GetMessageText("BROWSER.CHANGES_LOST", storage_path) + u'\n' + reason;
    if (!changes.added.empty())
        text += u"\n" + ListPaths(GetMessageText("BROWSER.CHANGES_LOST_ADDED"), changes.added);
    if (!changes.edited.empty())
        text += u"\n" + ListPaths(GetMessageText("BROWSER.CHANGES_LOST_EDITED"), changes.edited);
    return text;
}

void RecordUnstoredChanges(const xstring& storage_path, const xstring& reason, const UnstoredChanges& changes)
{
    try {
        const xstring text = DescribeUnstoredChanges(storage_path, reason, changes);
        std::fprintf(stderr, "%s\n", PrintableText(GetMessageText("BROWSER.TITLE") + u": " + text).c_str());
        std::fflush(stderr);
        // Appended, so that the notes of earlier closes stay whatever becomes of this one.
        const xstring path = NotePath();
        const std::string entry = text.utf8() + "\n\n";
        const platform::Descriptor file =
            Check(platform::OpenFile(path.native(), {.access = platform::Access::Write,
                                                     .disposition = platform::Disposition::OpenAlways,
                                                     .mode = platform::kPrivateFileMode}),
                  path + u" : ");
        Check(platform::Seek(file.get(), 0, platform::SeekOrigin::End), path + u" : ");
        Check(platform::Write(file.get(), entry.data(), entry.size()), path + u" : ");
    } catch (const std::exception& error) {
        std::fprintf(stderr, "%s\n", PrintableText(ErrorText(error)).c_str());
    }
}

xstring TakeUnstoredChangesOfEarlierRuns()
{
    const xstring path = NotePath();
    if (!FileExists(path))
        return {};
    const SecretBytes bytes = FileLoad(path);
    xstring notes = xstring::from_utf8(std::string_view(AsChars(bytes)));
    notes.trim_right();
    xfile::delete_file(path);
    return notes;
}

void TellUnstoredChangesOfEarlierRuns()
{
    try {
        if (const xstring notes = TakeUnstoredChangesOfEarlierRuns(); !notes.empty())
            Tell(GetMessageText("BROWSER.CHANGES_LOST_EARLIER") + u"\n\n" + notes, Severity::Warning);
    } catch (const std::exception& error) {
        TellError(error);
    }
}

} // namespace velkarn::browser
