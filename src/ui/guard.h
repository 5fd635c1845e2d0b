#pragma once

#include <functional>

/// No exception may cross Qt's event loop: whatever a slot or an event handler does goes through one of
/// these.
namespace velkarn {

/// Runs a command and shows its error in a box under the program's title; a user_abort is not shown. Returns
/// whether the command ran to its end. Any thread.
bool RunGuarded(const std::function<void()>& command);

/// The command as a slot: `connect(button, &QPushButton::clicked, this, Guard([this] { Save(); }))`.
std::function<void()> Guard(std::function<void()> command);

} // namespace velkarn
