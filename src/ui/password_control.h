#pragma once

#include "components/key_material.h"
#include "ui/broadcast_watcher.h"

#include <QLineEdit>

#include <optional>

class QMimeData;

namespace velkarn {

/// The password field, named "VrapiPasswordControl". In place of text it can hold a reference to an item of
/// the key database, which typing drops again.
class PasswordControl final : public QLineEdit {
public:
    PasswordControl();

    /// From now on takes a reference that is pasted, dropped or broadcast. `on_change` is called when one
    /// comes or goes.
    void AcceptReferences(std::function<void()> on_change);
    const std::optional<ItemReference>& reference() const { return reference_; }
    void SetReference(std::optional<ItemReference> reference);

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dropEvent(QDropEvent* event) override;

private:
    std::optional<ItemReference> ReferenceIn(const QMimeData* mime) const;

    std::function<void()> on_change_;
    std::optional<ItemReference> reference_;
    std::optional<BroadcastWatcher> watcher_;
    QAction* reference_icon_;
};

} // namespace velkarn
