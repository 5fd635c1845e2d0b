#pragma once

#include <QImage>
#include <QWidget>

namespace velkarn::dastrel {

/// The picture as a grey relief, lit from the lower left. Flat areas become the grey 128.
QImage Embossed(const QImage& picture);

/// What the main window shows while no document is open: the program's name in relief.
class Background final : public QWidget {
public:
    Background();

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QImage relief_;
};

} // namespace velkarn::dastrel
