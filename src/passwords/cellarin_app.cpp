#include "passwords/cellarin_app.h"

#include "base/error.h"
#include "base/file_system.h"
#include "base/mutex.h"
#include "components/loader.h"
#include "keys/key_manager_access.h"
#include "passwords/database_commands.h"
#include "platform/process.h"
#include "suite/installation.h"
#include "ui/dialogs.h"
#include "ui/guard.h"
#include "ui/help.h"
#include "ui/message_box.h"
#include "ui/runner.h"
#include "ui/text.h"
#include "ui/windows.h"

#include <QApplication>
#include <QBoxLayout>
#include <QPushButton>

namespace velkarn::passwords {
namespace {

/// Asks what to do when there is no database yet.
class CCreateDialog : public Dialog {
public:
    enum Result { kCreate = Accepted, kRestore };

    CCreateDialog() : Dialog("createDialog", ProgramTitle())
    {
        QDialogButtonBox* buttons = DialogButtons(this, QDialogButtonBox::Cancel);
        Named(buttons->addButton(Text("COMMON.CREATE"), QDialogButtonBox::AcceptRole), "create")
            ->setDefault(true);
        auto* restore =
            Named(buttons->addButton(Text("COMMON.RESTORE"), QDialogButtonBox::ActionRole), "restore");
        connect(restore, &QPushButton::clicked, this, [this] { done(kRestore); });

        auto* question = new QHBoxLayout;
        question->setSpacing(fontMetrics().height());
        question->addWidget(IconLabel("key-database"), 0, Qt::AlignTop);
        question->addWidget(WrappedLabel(Text("CELLARIN.QUE_CREATE_DATABASE")), 1);
        auto* layout = new QVBoxLayout(this);
        layout->addLayout(question);
        layout->addWidget(buttons);
    }
};

void CheckComponents()
{
    if (IsVelkarnInstalled())
        FinishInstallation();
    else if (IsFerrowinInstalled())
        CompleteFerrowinInstallation();
    if (!CreateComponent(class_id::kTrueRandom))
        throw app_error(u"Unable to instantiate true random numbers generator.");
    if (!CreateComponent(class_id::kPseudoRandom))
        throw app_error(u"Unable to instantiate pseudo-random numbers generator.");
    CreateKeyManager();
}

void ReportForgery()
{
    ShowTopmostErrorBox("Cellarin",
                        "The key has been forged; your encryption software must have been tampered with.");
}

} // namespace

CCellarinApp::CCellarinApp(const CellarinOptions& options)
    : database_(
          GetDatabasePath(),
          MakeKeyCallback({.preset = options.preset, .prompt_text = GetMessageText("CELLARIN.DB_TITLE")}),
          MakeKeyCallback({.prompt_text = GetMessageText("CELLARIN.DB_TITLE"), .ask_user = true}))
{
    QApplication::setQuitOnLastWindowClosed(false);
    SetProgramTitle(Text("CELLARIN.PWM_TITLE"));
    CheckComponents();
    OpenDatabase(!options.preset.password.empty() || !options.preset.key_file.empty());

    window_.emplace(database_, options.quiet);
    activation_.emplace(key_server::kActivateBroadcast, [this](const platform::Datagram& message) {
        // Our own key dialog announces itself like any other.
        const auto activation = key_server::ParseActivation(message.bytes);
        if (activation && message.sender.pid != platform::ProcessId())
            window_->Activate(*activation);
    });
    OnTermination(&*window_, [this] { SaveAtSessionEnd(); });
    // The desktop may also tell us to quit, without a signal or a word before.
    QObject::connect(qApp, &QCoreApplication::aboutToQuit, &*window_, Guard([this] { SaveAtSessionEnd(); }));
    // A logout may still be called off, so this does not quit.
    QObject::connect(qApp, &QGuiApplication::commitDataRequest, &*window_,
                     Guard([this] { SaveAtSessionEnd(); }));

    // A key is stored before it is handed out, for a file may depend on it from then on. Saving only then,
    // and only what is handed out, leaves Discard its meaning for everything else.
    server_.emplace(key_server::ServerContext{
        [this] { return database_.snapshot(); }, ReportForgery,
        [this](const KeyDatabase& current, std::span<const KEY_ELEMENT> items) {
            try {
                database_.Keep(current, items);
            } catch (const generic_error& error) {
                // The program that asked hears of the refusal at once; the user reads why here.
                PostToGui(&*window_, [text = Text("CELLARIN.ERR_KEY_NOT_KEPT", error.message())] {
                    ShowTopmostErrorBox(ProgramTitle(), text);
                });
                throw;
            }
        }});
    key_server::AnnounceCellarinActivated();
}

CCellarinApp::~CCellarinApp()
{
    // A session may be waiting for this thread to show its box.
    RunGuarded([this] { RunLong([this] { server_.reset(); }); });
}

void CCellarinApp::OpenDatabase(bool unattended)
{
    if (database_.location().shared || FileExists(database_.location().path))
        return RunLong([this] { database_.Open(); });

    const int choice = unattended ? CCreateDialog::kCreate : CCreateDialog().exec();
    if (choice == CCreateDialog::kCreate) {
        if (!unattended && AskYesNo(Text("CELLARIN.QUE_OPEN_INTRO")))
            RunGuarded([] { OpenWebLink(kHelpLink); });
        return RunLong([this] { database_.Create(); });
    }
    const std::optional<xstring> copy =
        choice == CCreateDialog::kRestore ? BrowseDatabaseFile() : std::nullopt;
    if (!copy)
        throw user_abort();
    RunLong([&] { database_.Restore(*copy); });
}

void CCellarinApp::SaveAtSessionEnd()
{
    if (!IsBusy() && database_.modified())
        database_.Save();
}

void CCellarinApp::SaveAtDisplayLoss()
{
    if (EndLongCallsWithoutEvents() && database_.modified())
        database_.Save();
}

int RunCellarin(int argc, char** argv)
{
    try {
        const std::vector<xstring> arguments = TakeArguments(argc, argv);
        // A second start only brings up the first window, whatever its command line says.
        dori::mutex running(key_server::kServerMutex);
        const std::unique_lock first(running, std::try_to_lock);
        if (!first) {
            key_server::CellarinActivate({.sticky = true, .show = true});
            return EXIT_SUCCESS;
        }
        CCellarinApp app(ParseCommandLine(arguments));
        return QApplication::exec();
    } catch (const generic_error& error) {
        ShowError(ToQt(error.message()), kStartupTitle);
        return EXIT_FAILURE;
    }
}

} // namespace velkarn::passwords
