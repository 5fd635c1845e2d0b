// Settings files, scripts and the catalogue. What is read and written again must read the same.

#include "fuzz/targets/target.h"

#include "base/format.h"
#include "base/settings_node.h"
#include "base/xml_reader.h"
#include "base/xtextfile.h"
#include "dataset/lib/script.h"
#include "suite/message_files.h"

namespace fuzz {
namespace {

using namespace dslib;

Seeds InEveryEncoding(const xstring& text)
{
    Seeds seeds;
    for (const auto encoding :
         {TextEncoding::Utf8, TextEncoding::Ansi, TextEncoding::Utf16, TextEncoding::Utf16BigEndian})
        seeds.push_back(ToSeed(EncodeTextFile(text, encoding)));
    return seeds;
}

settings_node ReadSettings(ByteView contents)
{
    const xstring path = ScratchFile(contents);
    return settings_node::from_document(xml_reader(path).parse(), path);
}

bool RunSettings(ByteView input)
{
    xstring written;
    if (!Accepts([&] { written = ReadSettings(input).write_document(); }))
        return false;
    Expect(Accepts([&] { ReadSettings(EncodeTextFile(written, TextEncoding::Utf8)); }),
           "settings that were written can be read");
    return true;
}

Seeds SettingsSeeds()
{
    const xstring_nocase path[] = {u"Outer", u"In & out"};
    settings_node root;
    root.values[u"Flag"] = true;
    settings_node& node = root.find_or_create(path);
    node.values[u"Number"] = -12;
    node.values[u"Text"] = xstring(u" <caf\u00E9> \"x\"\n");
    node.values[u"Bytes"] = xdatablock(AsBytes("binary"));
    return InEveryEncoding(root.write_document());
}

bool RunScript(ByteView input)
{
    const xstring path = ScratchFile(input);
    Selection fileset;
    const bool is_fileset = Accepts([&] { fileset = ReadFilesetScript(path); });
    BackupScript backup;
    const bool is_backup = Accepts([&] { backup = ReadBackupScript(path); });

    if (is_fileset && Accepts([&] { WriteFilesetScript(path, fileset); }))
        Expect(ReadFilesetScript(path) == fileset, "a fileset script reads as it was written");
    if (is_backup && Accepts([&] { WriteBackupScript(path, backup.job, backup.selection); })) {
        const BackupScript again = ReadBackupScript(path);
        Expect(again.selection == backup.selection && again.job.shred_after == backup.job.shred_after &&
                   again.job.key_kind == backup.job.key_kind && again.job.password == backup.job.password,
               "a backup script reads as it was written");
    }
    return is_fileset || is_backup;
}

Seeds ScriptSeeds()
{
    const Selection selection{.actions = {{u"/a", action::include_path},
                                          {u"/a/b*", action::exclude_path},
                                          {u"/c", action::check_path},
                                          {u"/d", action::include_files},
                                          {u"/e", action::check_files}},
                              .include_masks = {u"*.txt"},
                              .exclude_masks = {u"x?.*"}};
    const xstring path = ScratchPath();
    WriteFilesetScript(path, selection);
    Seeds seeds{ContentsOf(path)};
    for (backup_job job : {backup_job{.target_dir = u"?:/backups",
                          .shred_after = true,
                          .key_kind = dslib::key_kind::protected_key,
                          .key_file = u"/k.kf",
                          .password = u"secret"},
                           backup_job{.target_dir = u"Nimbrel",
                           .naming = naming::date,
                           .key_kind = dslib::key_kind::handle,
                           .password = u"name"},
                           backup_job{.name_conflict = name_conflict::update,
                           .key_kind = dslib::key_kind::yubikey,
                           .key_file = u"/keys.yld",
                           .process_errors = error_policy::ask_user}}) {
        WriteBackupScript(path, job, selection);
        seeds.push_back(ContentsOf(path));
    }
    return seeds;
}

bool RunCatalogue(ByteView input)
{
    int entries = 0;
    Accepts([&] {
        xtextfile file;
        file.open(ScratchFile(input));
        for (; const auto entry = ReadMessageEntry(file); ++entries)
            Format(entry->text, u"text", -7, 2.5, 1ULL << 63);
    });
    return entries > 0;
}

Seeds CatalogueSeeds()
{
    return InEveryEncoding(u"A remark.\n.ONE %-8.3s\\t%+05d %6.2f %I64x%%\\n\n.TWO\n%s %c\n%e %#o\n.\n");
}

} // namespace

Targets TextTargets()
{
    return {{"settings", RunSettings, SettingsSeeds},
            {"script", RunScript, ScriptSeeds},
            {"catalogue", RunCatalogue, CatalogueSeeds}};
}

} // namespace fuzz
