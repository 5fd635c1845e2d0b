#pragma once

#include "browser/ui/commands/command.h"

#include <QFrame>

#include <functional>

class QLabel;
class QPushButton;

namespace velkarn::browser {

enum class CaptionMode {
    New,
    Open,
    EncryptFile,
    DecryptContainers,
    View,
    Encrypt,
    Decrypt,
    DecryptFolder,
    FilterContents,
    Hidden,
};

/// The strip above the page that offers the one command most likely to come next.
class CaptionBar final : public QFrame {
public:
    explicit CaptionBar(std::function<void(Command)> execute);

    void SetMode(CaptionMode mode);
    Command command() const { return command_; }
    void EnableButton(bool enable);

    /// The user's choice; a mode may hide the bar all the same.
    bool wanted() const { return wanted_; }
    void SetWanted(bool wanted);

private:
    QLabel* picture_;
    QLabel* text_;
    QPushButton* button_;
    CaptionMode mode_ = CaptionMode::Hidden;
    Command command_ = Command::FileNew;
    bool wanted_;
};

} // namespace velkarn::browser
