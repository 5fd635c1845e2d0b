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
    // Counted, not named: the names are the container's, and this text outlives the run in the clear. The
    // copies themselves stay on record, and the next start names their folders.
    if (!changes.edited.empty())
        text += u"\n" +
                GetMessageText("BROWSER.CHANGES_LOST_EDITED", static_cast<unsigned>(changes.edited.size()));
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

namespace {

xstring ReadNotes()
{
    // However many closes appended to it, a box shows no more than this.
    constexpr std::size_t kShownBytes = 64 * 1024;
    const xstring path = NotePath();
    if (!FileExists(path))
        return {};
    const platform::Descriptor file = Check(platform::OpenFile(path.native()), path + u" : ");
    std::string bytes(kShownBytes, '\0');
    bytes.resize(Check(platform::Read(file.get(), bytes.data(), bytes.size()), path + u" : "));
    xstring notes = xstring::from_utf8(bytes);
    notes.trim_right();
    if (bytes.size() == kShownBytes)
        notes += u"\n...";
    return notes;
}

} // namespace

xstring TakeUnstoredChangesOfEarlierRuns()
{
    xstring notes = ReadNotes();
    if (!notes.empty())
        xfile::delete_file(NotePath());
    return notes;
}

void TellUnstoredChangesOfEarlierRuns()
{
    try {
        // Removed only once the box is answered, so that a run that ends while it stands shows it again.
        if (const xstring notes = ReadNotes(); !notes.empty()) {
            Tell(GetMessageText("BROWSER.CHANGES_LOST_EARLIER") + u"\n\n" + notes, Severity::Warning);
            xfile::delete_file(NotePath());
        }
    } catch (const std::exception& error) {
        TellError(error);
    }
}

} // namespace velkarn::browser
