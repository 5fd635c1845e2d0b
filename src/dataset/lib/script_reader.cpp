#include "base/error.h"
#include "base/file_system.h"
#include "base/path.h"
#include "base/wildcards.h"
#include "base/xtextfile.h"
#include "dataset/lib/script.h"
#include "dataset/lib/script_words.h"
#include "suite/catalogue.h"
#include "suite/folders.h"

#include <optional>

namespace velkarn::dslib {
namespace {

struct Command {
    xstring_nocase name;
    xstring value;
    /// The value as the line's own bytes spell it, where the script was decoded as ANSI.
    xstring own_bytes_value;
    bool has_sign = true; ///< A line without "=" is no command.
};

using Words = std::span<const char16_t* const>;

/// `number` counts the lines read so far.
std::optional<Command> ReadCommand(xtextfile& file, const xstring& path, unsigned& number)
{
    while (!file.eof()) {
        const PathLine line = file.read_path_line(kPathLineLimit);
        ++number;
        // A path would end at the zero, and so name another file.
        if (line.fault == PathLine::Fault::Zero)
            throw app_error(GetMessageText("DATASET.ERR_ZERO_IN_SCRIPT", number, path));
        if (line.fault == PathLine::Fault::TooLong)
            throw app_error(GetMessageText("DATASET.ERR_LONG_LINE_IN_SCRIPT", number, path));
        xstring text = line.text;
        if (text.trim().empty())
            continue;
        const int sign = text.find(u'=');
        if (sign == xstring::npos)
            return Command{.name = text, .has_sign = false};
        xstring own = line.own_bytes;
        own.trim();
        const int own_sign = own.find(u'=');
        return Command{text.left(sign).trim_right(), text.substring(sign + 1).trim_left(),
                       own_sign == xstring::npos ? xstring() : own.substring(own_sign + 1).trim_left()};
    }
    return std::nullopt;
}

template <class Enum>
std::optional<Enum> FindWord(const xstring_nocase& text, Words words)
{
    for (std::size_t index = 0; index < words.size(); ++index)
        if (text == words[index])
            return static_cast<Enum>(index);
    return std::nullopt;
}

template <class Enum>
Enum ParseKeyword(const Command& command, const char16_t* name, Words words)
{
    if (const auto value = FindWord<Enum>(command.value, words))
        return *value;
    throw app_error("%s script command : invalid value \"%s\"", name, command.value);
}

/// Only a password combines with anything, and only with a key file or a YubiKey.
key_kind AddKeyMaterial(key_kind before, key_kind added, const char16_t* name)
{
    using enum key_kind;
    if (before == none)
        return added;
    if (before == password || added == password) {
        const key_kind other = before == password ? added : before;
        if (other == key_file)
            return protected_key;
        if (other == yubikey)
            return yubikey_password;
    }
    throw app_error("%s script command : key material may be specified only once.", name);
}

bool ParseKeyCommand(const Command& command, backup_job& job)
{
    for (const auto& [name, kind] : {std::pair{word::kPassword, key_kind::password},
                                     {word::kKeyFile, key_kind::key_file},
                                     {word::kYubikey, key_kind::yubikey},
                                     {word::kHandle, key_kind::handle}}) {
        if (command.name != name)
            continue;
        job.key_kind = AddKeyMaterial(job.key_kind, kind, name);
        if (kind == key_kind::password || kind == key_kind::handle)
            job.password = xstring(command.value).trim_and_collapse();
        else
            job.key_file = command.value;
        return true;
    }
    return false;
}

bool ParseJobCommand(const Command& command, backup_job& job)
{
    if (command.name == word::kTargetDir)
        job.target_dir = command.value;
    else if (command.name == word::kShredAfter)
        job.shred_after = ParseKeyword<bool>(command, word::kShredAfter, word::kBooleans);
    else if (command.name == word::kNaming)
        job.naming = ParseKeyword<naming>(command, word::kNaming, word::kNamings);
    else if (command.name == word::kNameConflict)
        job.name_conflict = ParseKeyword<name_conflict>(command, word::kNameConflict, word::kNameConflicts);
    else if (command.name == word::kProcessErrors)
        job.process_errors = ParseKeyword<error_policy>(command, word::kProcessErrors, word::kErrorPolicies);
    else
        return ParseKeyCommand(command, job);
    return true;
}

/// One key for every spelling of a path, so that the first line that names it decides.
xstring ObjectKey(const xstring& path)
{
    if (IsAbsolutePath(path))
        return WithoutTrailingSlash(NormalPath(path));
    // What a relative path means is left to the walk; only its spelling is settled here.
    xstring key;
    for (const xstring& component : path.split(u"/"))
        if (component != u".")
            key = JoinPath(key, component);
    return key.empty() && !path.empty() ? xstring(u".") : key;
}

/// A pattern names something when its folder is there.
bool NamesSomething(const xstring& path)
{
    return PathExists(path) || (HasWildcards(GetFileName(path)) && DirExists(GetFileDir(path)));
}

/// A script that is not all UTF-8 is decoded as ANSI, and then a UTF-8 name in it is misspelt: the line's
/// own bytes are the name on the disk.
xstring ObjectPath(const Command& command)
{
    const xstring decoded = ObjectKey(command.value);
    if (command.own_bytes_value.empty() || command.own_bytes_value == command.value ||
        NamesSomething(decoded))
        return decoded;
    const xstring own = ObjectKey(command.own_bytes_value);
    return NamesSomething(own) ? own : decoded;
}

bool ParsePathCommand(const Command& command, ActionMap& actions)
{
    const auto kind = FindWord<action>(command.name, word::kActions);
    if (kind)
        actions.emplace(ObjectPath(command), *kind);
    return kind.has_value();
}

bool ParseMaskCommand(const Command& command, Selection& selection)
{
    if (command.value.find_first_of(word::kPathCharacters) != xstring::npos)
        throw app_error(u"Invalid script mask argument." + command.value);
    if (command.name == word::kIncludeMask)
        selection.include_masks.insert(NormalizeMask(command.value));
    else if (command.name == word::kExcludeMask)
        selection.exclude_masks.insert(NormalizeMask(command.value));
    else
        return false;
    return true;
}

/// Without a job, job commands are unknown.
Selection ReadScript(const xstring& path, backup_job* job)
{
    xtextfile file;
    file.open(path);
    Selection selection;
    unsigned number = 0;
    while (const auto command = ReadCommand(file, path, number)) {
        try {
            if (!command->has_sign)
                throw app_error(u"Invalid dataset script command.\n" + xstring(command->name));
            if (!(job && ParseJobCommand(*command, *job)) && !ParsePathCommand(*command, selection.actions) &&
                !ParseMaskCommand(*command, selection))
                throw app_error("Invalid script command \"%s\"", command->name);
        } catch (generic_error& error) {
            // A scheduler runs many scripts, and the text alone would not say which one to mend, nor where.
            error.add_prefix(GetMessageText("DATASET.ERR_IN_SCRIPT", number, NormalPath(path)));
            throw;
        }
    }
    return selection;
}

} // namespace

xstring NormalizeMask(xstring mask)
{
    if (mask.contains(u'/'))
        throw app_error(u"Directory can't be a part of inclusion/exclusion mask.\n" + mask);
    if (!mask.trim_and_collapse().contains(u'.'))
        mask += u".*";
    if (mask.starts_with(u'.'))
        mask.insert(u"*");
    return mask;
}

BackupScript ReadBackupScript(const xstring& path)
{
    backup_job job{.path = NormalPath(path)};
    Selection selection = ReadScript(path, &job);
    if (job.target_dir.empty()) {
        job.target_dir = GetBackupTargetDir();
    } else if (job.is_uploader()) {
        job.shred_after = false;
        job.name_conflict = name_conflict::replace;
    }
    return {std::move(job), std::move(selection)};
}

Selection ReadFilesetScript(const xstring& path)
{
    return ReadScript(path, nullptr);
}

} // namespace velkarn::dslib
