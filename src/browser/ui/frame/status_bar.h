#pragma once

#include <QStatusBar>

#include <cstdint>

class QLabel;

namespace velkarn::browser {

class CBrowserDoc;

/// A message, the state of the document, and its cipher and compressor. A menu's prompt covers the message
/// for as long as it lasts.
class CBrowserStatusBar final : public QStatusBar {
public:
    CBrowserStatusBar();

    /// Null shows the no-document state.
    void ShowDocumentState(const CBrowserDoc* document);
    void ShowSelection(std::uint64_t folders, std::uint64_t files, std::uint64_t size);
    /// The size of a container, behind its comment if it has one.
    void ShowSizes(const QString& comment, std::uint64_t size);
    void ClearMessage();

private:
    QLabel* message_;
    QLabel* state_;
    QLabel* cipher_;
    QLabel* compressor_;
};

} // namespace velkarn::browser
