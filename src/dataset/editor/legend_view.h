#pragma once

#include <QFrame>

namespace velkarn::dastrel {

/// Explains the marks.
class CLegendView final : public QFrame {
public:
    CLegendView();
};

} // namespace velkarn::dastrel
