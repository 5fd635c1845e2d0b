#include "passwords/database/export.h"

#include "base/file_system.h"
#include "base/format.h"
#include "base/path.h"
#include "base/replacement_file.h"
#include "base/xtextfile.h"
#include "keys/key_file.h"

namespace velkarn::passwords {
namespace {

/// Leaves room within a name's 255 bytes for the extension and a counter.
constexpr std::size_t kLongestBaseName = 230;

template <class Record, class Describe>
void ExportText(const std::vector<Record>& records, const xstring& path, TextEncoding encoding,
                Describe secret_line)
{
    std::vector<xstring> entries;
    for (const Record& record : records)
        if (record.live())
            entries.push_back(Format(u"Description:\t%s\n%s\n", record.description, secret_line(record)));
    if (entries.empty())
        return;
    ReplacementFile output(UniqueFileName(path), kPrivateFileMode);
    output.file().write(EncodeTextFile(Join(entries, u"\n"), encoding));
    output.commit_new();
}

xstring KeyFileName(const xstring& description)
{
    xstring name;
    for (const char16_t unit : description.left(kLongestBaseName))
        name += unit < u' ' || unit == u'\x7F' || unit == u'/' || unit == u'\\' ? u'_' : unit;
    while (name.native().size() > kLongestBaseName)
        name.erase(name.length() - 1);
    return (name.empty() ? xstring(u"KeyFile") : name) + u'.' + kKeyFileExtension;
}

} // namespace

void ExportKeyDatabase(const KeyDatabase& database, const xstring& folder)
{
    ExportText(database.passwords, JoinPath(folder, u"Passwords.txt"), TextEncoding::Utf8,
               [](const PASSWORD_RECORD& record) { return u"Password:\t" + record.password; });
    ExportText(database.yubikeys, JoinPath(folder, u"Yubikeys.txt"), TextEncoding::Utf8Unmarked,
               [](const YUBIKEY_RECORD& record) {
                   xstring line = u"Secret Key:\t";
                   for (const std::uint8_t byte : record.secret)
                       line += Format(u"%02x", byte);
                   return line;
               });
    for (const BINARY_KEY_RECORD& key : database.binary_keys)
        if (key.live())
            SaveKeyFile(UniqueFileName(JoinPath(folder, KeyFileName(key.description))),
                        {key.identifier, key.material, key.attribute, key.description});
}

} // namespace velkarn::passwords
