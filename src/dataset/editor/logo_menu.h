#pragma once

#include <QMenu>

namespace velkarn::dastrel {

/// A menu with the product's name on a strip down its left side.
class LogoMenu final : public QMenu {
public:
    LogoMenu(const QString& title, QWidget* owner);

protected:
    void paintEvent(QPaintEvent* event) override;
};

} // namespace velkarn::dastrel
