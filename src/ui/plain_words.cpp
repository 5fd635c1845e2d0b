#include "ui/plain_words.h"

#include "ui/text.h"

#include <QRegularExpression>

#include <optional>

namespace velkarn {
namespace {

struct Call {
    const char* name;
    const char* key; ///< What it means to the user; empty where the rest of the line says it.
};

constexpr Call kCalls[] = {
    {"xfile::open", "UI.ERR_OPEN_FILE"},
    {"xfile::read", "UI.ERR_READ_FILE"},
    {"xfile::seek", "UI.ERR_READ_FILE"},
    {"xfile::write", "UI.ERR_WRITE_FILE"},
    {"xfile::set_eof", "UI.ERR_WRITE_FILE"},
    {"xfile::flush", "UI.ERR_SYNC_FILE"},
    {"xfile::close", "UI.ERR_WRITE_FILE"},
    {"xfile::size", "UI.ERR_FILE_SIZE"},
    {"xfile::status", "UI.ERR_FILE_SIZE"},
    {"FileSize", "UI.ERR_FILE_SIZE"},
    {"xfile::delete_file", "UI.ERR_DELETE_FILE"},
    {"xfile::move_file", "UI.ERR_MOVE_FILE"},
    {"IsDirEmpty", "UI.ERR_READ_FOLDER"},
    {"DirCreate", "UI.ERR_CREATE_FOLDER"},
    {"DeleteTree", "UI.ERR_DELETE_FOLDER"},
    {"NormalPath/GetFullPathName", "UI.ERR_CURRENT_FOLDER"},
    {"RunProgram", "UI.ERR_START_PROGRAM"},
    {"Shredding Engine", "UI.ERR_SHRED_FILE"},
    {"Shredding queue", "UI.ERR_SHRED_QUEUE"},
    {"mutex", "UI.ERR_RUNTIME_FOLDER"},
    {"SingleInstance", "UI.ERR_RUNTIME_FOLDER"},
    {"BroadcastWatcher", "UI.ERR_RUNTIME_FOLDER"},
    {"WatchTermination", ""},
    {"Shredding engine", ""},
    // Where the rest of the line is a whole sentence already.
    {"AddSubkey", ""},
    {"CBinaryKey", ""},
    {"CGroupKey", ""},
    {"CKey", ""},
    {"CKeyBlock", ""},
    {"CPassword", ""},
    {"CYubikey", ""},
    {"CheckFolder", ""},
    {"FetchTempDir", ""},
    {"GetAccessToken", ""},
    {"GetStorageCapabilities", ""},
    {"IEncryptedDirectory", ""},
    {"IEncryptedStorage", ""},
    {"IStorageAgent", ""},
    {"ReadJSON", ""},
    {"SetSettingsDir", ""},
    {"ShowReplaceDialog", ""},
    {"http_send", ""},
    {"json_value", ""},
    {"parse_http_header", ""},
    {"read_http_header", ""},
    {"settings_file_record", ""},
};

const Call* FindCall(const QString& name)
{
    for (const Call& call : kCalls)
        if (name == QLatin1String(call.name))
            return &call;
    return nullptr;
}

/// Only our own calls: a line that merely looks like code may be the user's, such as the script line
/// "IncludePath: /data" that a message quotes, or a server's "invalid_grant: ..." A member's name is ours.
bool IsOwnCall(const QString& name)
{
    return !name.contains(' ') && name.contains(QLatin1String("::"));
}

/// A line that the call's name began starts with a small letter: "failed to connect to host:1". As the first
/// words of a box it is a sentence. A first word that is not plainly a word, such as a path, a file name or
/// an identifier, stays as it is.
QString AsSentence(QString text)
{
    static const QRegularExpression small_word(R"(^\p{Ll}+[.,:;!?]?(?: |$))");
    if (small_word.match(text).hasMatch())
        text[0] = text[0].toUpper();
    return text;
}

/// Nothing when the line said no more than where.
std::optional<QString> LineInPlainWords(const QString& line)
{
    static const QRegularExpression prefix(R"(^([A-Za-z_][\w:/]*(?: [A-Za-z]\w*)?) ?: (.*)$)");
    const QRegularExpressionMatch found = prefix.match(line);
    if (!found.hasMatch())
        return line;
    const QString name = found.captured(1);
    QString rest = found.captured(2);
    if (const Call* call = FindCall(name); call && *call->key != '\0')
        rest = rest.isEmpty() ? Text(call->key) : Text(call->key) + '\n' + rest;
    else if (!call && !IsOwnCall(name))
        return line;
    else
        rest = AsSentence(rest);
    return rest.isEmpty() ? std::nullopt : std::optional(rest);
}

} // namespace

QString InPlainWords(const QString& text)
{
    QStringList lines;
    for (const QString& line : text.split('\n'))
        if (std::optional<QString> plain = LineInPlainWords(line))
            lines << *plain;
    return lines.join('\n');
}

} // namespace velkarn
