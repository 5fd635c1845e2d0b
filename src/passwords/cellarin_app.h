#pragma once

#include "passwords/command_line.h"
#include "passwords/database_sheet.h"
#include "passwords/server/authorizer.h"
#include "ui/broadcast_watcher.h"
#include "ui/termination.h"

namespace velkarn::passwords {

/// The caption of an error that ends the start.
inline constexpr const char* kStartupTitle = "Secure Cellarin";

/// The running program: the open database, the key server over it, and the main window.
class CCellarinApp {
public:
    /// Opens the database, or offers to create or restore one.
    explicit CCellarinApp(const CellarinOptions& options);
    ~CCellarinApp();

    CDatabaseSheet& window() { return *window_; }

private:
    void OpenDatabase(bool unattended);
    void SaveAtSessionEnd();
    /// Once the display has gone, a long call that has ended can no longer come back to the window.
    void SaveAtDisplayLoss();

    DatabaseFile database_;
    std::optional<key_server::CClientAuthorizer> server_;
    std::optional<CDatabaseSheet> window_;
    std::optional<BroadcastWatcher> activation_;
    DisplayLossWatcher display_loss_{[this] { SaveAtDisplayLoss(); }};
};

/// All of main() once the application exists.
int RunCellarin(int argc, char** argv);

} // namespace velkarn::passwords
