#pragma once

#include "keys/server/hand_over.h"
#include "passwords/database/database_file.h"

#include <QMainWindow>

class QSystemTrayIcon;
class QTabWidget;

namespace velkarn::passwords {

class CKeyList;

inline constexpr const char16_t* kHelpLink = u"cellarin.url";

/// The main window: a page for each folder of keys. Closing it only hides it, since the program goes on
/// serving.
class CDatabaseSheet : public QMainWindow {
public:
    /// A quiet window starts hidden and never has a tray icon.
    CDatabaseSheet(DatabaseFile& database, bool quiet);
    ~CDatabaseSheet() override;

    void Activate(key_server::CellarinActivation activation);

private:
    void CreatePages();
    void CreateFileMenu();
    void CreateEditMenu();
    void CreateHelpMenu();
    void RestorePosition();

    CKeyList& Page() const;
    std::optional<KEY_ELEMENT> Selected() const;
    /// The selected item, unless it is a master.
    std::optional<KEY_ELEMENT> SelectedForHandOver() const;
    /// Membership decides which page lists an item, so every change refills them all.
    void FillLists(std::optional<KEY_ELEMENT> select = {});
    void UpdateCommands();

    void KeepOnTop(bool on_top);
    void ShowWindow();
    void HideWindow();
    void closeEvent(QCloseEvent* event) override;

    DatabaseFile& database_;
    /// The user wants the window, so it stays when the key dialog that called it up has gone.
    bool sticky_;
    QSystemTrayIcon* tray_ = nullptr;
    QTabWidget* pages_;
    QAction *backup_, *restore_, *export_, *discard_, *add_, *edit_, *delete_, *copy_;
};

} // namespace velkarn::passwords
