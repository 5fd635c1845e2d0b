#include "base/path.h"
#include "base/xtextfile.h"
#include "dataset/lib/script.h"
#include "dataset/lib/script_words.h"
#include "suite/velkarn_error.h"

namespace velkarn::dslib {
namespace {

xstring Line(const xstring& name, const xstring& value)
{
    if (!FitsScriptLine(value))
        throw velkarn_error("DATASET.ERR_UNWRITABLE_VALUE",
                            name == word::kPassword ? name : Format(u"%s \"%s\"", name, value));
    return name + u'=' + value + u'\n';
}

template <class Enum>
xstring WordFor(Enum value, std::span<const char16_t* const> words)
{
    return words[static_cast<std::size_t>(value)];
}

xstring JobLines(const backup_job& job)
{
    xstring text = Line(word::kTargetDir, job.target_dir);
    if (job.has_key_file())
        text += Line(word::kKeyFile, job.key_file);
    if (job.has_yubikey())
        text += Line(word::kYubikey, job.key_file);
    if (job.has_password())
        text += Line(word::kPassword, job.password);
    if (job.key_kind == key_kind::handle)
        text += Line(word::kHandle, job.password);
    return text + Line(word::kShredAfter, WordFor(job.shred_after, word::kBooleans)) +
           Line(word::kNaming, WordFor(job.naming, word::kNamings)) +
           Line(word::kNameConflict, WordFor(job.name_conflict, word::kNameConflicts)) +
           Line(word::kProcessErrors, WordFor(job.process_errors, word::kErrorPolicies));
}

xstring MaskLines(const xstring& name, const MaskSet& masks)
{
    xstring text = u"\n";
    for (const xstring& mask : masks)
        text += Line(name, mask);
    return text;
}

xstring SelectionLines(const Selection& selection)
{
    xstring text = u"\n";
    for (const auto& [path, kind] : selection.actions)
        text += Line(WordFor(kind, word::kActions), path);
    return text + MaskLines(word::kIncludeMask, selection.include_masks) +
           MaskLines(word::kExcludeMask, selection.exclude_masks);
}

} // namespace

bool FitsScriptLine(const xstring& value)
{
    return value.find_first_of(u"\r\n") == xstring::npos && xstring(value).trim() == value;
}

void WriteBackupScript(const xstring& path, backup_job& job, const Selection& selection)
{
    SaveTextFile(path, JobLines(job) + SelectionLines(selection), TextEncoding::Utf8,
                 job.has_password() ? kPrivateFileMode : kOrdinaryFileMode);
    job.path = NormalPath(path);
}

void WriteFilesetScript(const xstring& path, const Selection& selection)
{
    SaveTextFile(path, SelectionLines(selection));
}

} // namespace velkarn::dslib
