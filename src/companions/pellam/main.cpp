// Pellam carries out one verb on the files of a list, so that whoever asks need not wait.

#include "browser/core/messages.h"
#include "browser/operations/pellam_request.h"
#include "browser/operations/storage_operations.h"
#include "browser/ui/dialogs/name_dialogs.h"
#include "engines/engines.h"
#include "suite/switches.h"
#include "ui/application.h"
#include "ui/message_box.h"
#include "ui/runner.h"
#include "ui/text.h"

namespace velkarn::browser {
namespace {

struct Outcome {
    OperationResult result;
    const char* heading_key;
};

Outcome CarryOut(const PellamRequest& request)
{
    const OperationContext context{.ask_name = AskContainerName};
    switch (request.verb) {
    case PellamVerb::Backup: return {BackUpPaths(request.paths, request.folder, context), "PELLAM.BACKED_UP"};
    case PellamVerb::Encrypt:
        return {EncryptPaths(request.paths, request.folder, context), "PELLAM.ENCRYPTED"};
    case PellamVerb::Restore: return {RestoreBackups(request.paths, context), "PELLAM.RESTORED"};
    case PellamVerb::Decrypt:
        return {DecryptContainers(request.paths, request.folder, context), "PELLAM.DECRYPTED"};
    case PellamVerb::Verify: break;
    }
    return {VerifyStorages(request.paths), "PELLAM.VERIFIED"};
}

int Run(const std::vector<xstring>& arguments)
{
    const PellamRequest request = TakePellamRequest(arguments);
    const auto [result, heading_key] = RunLong([&] { return CarryOut(request); });

    std::vector<xstring> paragraphs = result.warnings;
    if (!result.storages.empty())
        paragraphs.push_back(ListPaths(GetMessageText(heading_key), result.storages));
    const Severity trouble = request.verb == PellamVerb::Verify ? Severity::Error : Severity::Warning;
    ShowMessage(ToQt(Join(paragraphs, u"\n\n")), result.warnings.empty() ? Severity::Information : trouble);
    return result.warnings.empty() ? 0 : 1;
}

} // namespace
} // namespace velkarn::browser

int main(int argc, char** argv)
{
    using namespace velkarn;
    RegisterEngines();
    return RunGuiProgram({"Velkarn Pellam", "velkarn-pellam"},
                         [&] { return browser::Run(GetArguments(argc, argv)); });
}
