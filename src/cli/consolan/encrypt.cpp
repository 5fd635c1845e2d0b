#include "base/file_system.h"
#include "base/path.h"
#include "cli/consolan/commands.h"
#include "cli/consolan/run_callbacks.h"
#include "cli/console.h"
#include "cli/inputs.h"
#include "cli/stop_request.h"
#include "shred/shredder.h"
#include "suite/catalogue.h"
#include "suite/component_helpers.h"
#include "suite/options.h"
#include "suite/recognition.h"
#include "suite/shred_decision.h"
#include "suite/storage_access.h"
#include "suite/velkarn_error.h"

#include <set>

namespace velkarn::consolan {
namespace {

struct Output {
    enum class Action { Create, Replace, Update };

    xstring path;
    Action action = Action::Create;
};

/// Absolute, so that two spellings of one path are stored once.
std::vector<xstring> CollectSources(const Switches& switches)
{
    std::set<xstring> sources;
    for (const xstring& input : CollectInputs(switches))
        sources.insert(WithoutTrailingSlash(NormalPath(input)));
    return {sources.begin(), sources.end()};
}

Output ChooseOutput(const Switches& switches)
{
    xstring path;
    for (const char* name : {"O", "Or", "Ou", "Ov"})
        if (switches.has(name))
            path = NormalPath(switches.text(name));
    if (path.empty())
        throw velkarn_error("CONSOLAN.ERR_NO_OUTPUT");
    if (DirExists(path))
        throw velkarn_error("CONSOLAN.ERR_INVALID_OUTPUT", path);
    if (!PathExists(path))
        return {path};
    if (switches.has("O"))
        throw velkarn_error("CONSOLAN.ERR_OUTPUT_EXIST", path);
    if (switches.has("Ov"))
        return {UniqueFileName(path)};
    return {path, switches.has("Or") ? Output::Action::Replace : Output::Action::Update};
}

void RequireSupportFor(const KeyPreset& key, const Guid& handler)
{
    const std::uint32_t capabilities = GetStorageCapabilities(handler);
    if (key.yubikey != YubikeyUse::None) {
        if (!(capabilities & storage_attribute::kYubikeys))
            throw velkarn_error("ERR.YUBIKEY_NOT_SUPPORTED");
    } else if (!key.key_file.empty() && !key.password.empty()) {
        if (!(capabilities & storage_attribute::kProtectedKeys))
            throw velkarn_error("ERR.PROTECTED_KEYS_NOT_SUPPORTED");
    }
}

Algorithms ChooseAlgorithms(const Switches& switches)
{
    if (!switches.has("C"))
        return GetDefaultAlgorithms();
    const ComponentPtr cipher = CreateComponent(ComponentKind::Cipher, switches.text("C"));
    if (!cipher)
        throw velkarn_error("ERR.CIPHER_NOT_INSTALLED");
    // Naming a cipher changes the cipher, not the way its blocks are chained.
    cipher->As<ICipherParameters>().SetChainingMode(
        static_cast<ChainingMode>(GetIntegerOption(IntegerOption::CipherChainingMode)));
    return {GetCipherSettings(*cipher), GetCompressorSettings(*CreateDefaultCompressor()),
            GetHashSettings(*CreateDefaultHashFunction())};
}

StorageAgentPtr OpenOutput(const RunSettings& run, const Output& output)
{
    if (output.action == Output::Action::Update)
        return OpenStorage(output.path, OpenMode::Update, MakeRunKeyCallback(run, key_rights::kModify));
    const bool backup = run.switches.has("B");
    RequireSupportFor(run.key, backup ? GetDefaultBackupHandler() : GetDefaultContainerHandler());
    return CreateStorage(output.path, backup ? StorageKind::Backup : StorageKind::Container,
                         MakeRunKeyCallback(run, key_rights::kCreate),
                         output.action == Output::Action::Replace ? IfExists::Replace : IfExists::Fail,
                         ChooseAlgorithms(run.switches));
}

AddReport Store(const RunSettings& run, const std::vector<xstring>& inputs, const Output& output, bool verify)
{
    const StorageAgentPtr storage = OpenOutput(run, output);
    WatchForStopRequest();
    AddReport report = storage->GetRoot().RunAdd(inputs, MakeTransferCallbacks(run));
    if (verify)
        storage->CloseVerified(GoOnUnlessStopped);
    else
        storage->Close();
    for (const xstring& path : report.passed_over)
        PrintLine(GetMessageText("CONSOLAN.PASSED_OVER", path));
    for (const xstring& path : report.changed)
        PrintLine(GetMessageText("CONSOLAN.CHANGED", path));
    return report;
}

void ShredInputs(const ShredDecision& decision, unsigned passes)
{
    Shredder shredder([](const xstring&, double) {
        if (StopRequested())
            throw user_abort();
    });
    shredder.ShredTogether(decision.shred, passes, ShredReport::Print);
    if (!decision.kept.empty())
        throw velkarn_error("CONSOLAN.ERR_NOT_SHREDDED", Join(decision.kept, u"\n"));
    if (shredder.failures() > 0)
        throw velkarn_error("CONSOLAN.ERR_SHREDDING_FAILED");
}

} // namespace

void EncryptOrBackup(const RunSettings& run)
{
    const std::vector<xstring> inputs = CollectSources(run.switches);
    const Output output = ChooseOutput(run.switches);
    const bool shred = run.switches.has("S");
    const AddReport report =
        Store(run, inputs, output, shred || GetBooleanOption(BooleanOption::VerifyAfterEncryption));
    if (shred)
        ShredInputs(DecideShredding({report}, output.path, Verification::Done), run.switches.number("S"));
}

} // namespace velkarn::consolan
