#pragma once

#include "keys/key_prompts.h"

#include <QWidget>

#include <functional>

class QLineEdit;

namespace velkarn {

struct FileChoice;

/// The key dialog's row for a key file: the path "keyFile", with the files found to choose from in
/// "foundKeyFiles" when there are several, and the buttons "browse" and "newKeyFile". What it has to say
/// goes to its handlers, so that the dialog shows it in its own place.
class KeyFileField final : public QWidget {
public:
    struct Handlers {
        /// The user has typed in the path.
        std::function<void()> edited;
        /// About the file just chosen; empty when there is nothing to say.
        std::function<void(const QString& problem)> problem;
        /// A new key file has been made there.
        std::function<void(const xstring& path)> created;
    };

    KeyFileField(const KeyQuestion& question, Handlers handlers);

    /// KeySource::AnyFile lets the choosers offer every file, the others only key files.
    void SetSource(KeySource source) { source_ = source; }
    xstring path() const;

private:
    FileChoice KeyFileChoice(const QString& title) const;
    void Browse();
    void CreateNewKeyFile();

    Handlers handlers_;
    KeySource source_ = KeySource::KeyFile;
    QLineEdit* file_ = nullptr;
};

} // namespace velkarn
