#pragma once

#include <QPalette>

namespace velkarn::browser {

enum class DocumentState { ReadOnly, Modified, Unchanged };

/// Blue, red or green; lighter on a dark desktop.
inline QColor ColorOf(DocumentState state, const QPalette& palette)
{
    constexpr QRgb kOnLight[] = {0x0000C0, 0xE00000, 0x009000};
    constexpr QRgb kOnDark[] = {0x8AB4F8, 0xFF8A80, 0x81C995};
    const bool dark = palette.color(QPalette::Window).lightnessF() < 0.5;
    return (dark ? kOnDark : kOnLight)[int(state)];
}

} // namespace velkarn::browser
