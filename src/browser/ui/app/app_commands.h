#pragma once

namespace velkarn::browser {

class CBrowserApp;

/// Binds to the frame the commands that work on every page: New, Open, Close All, Tools and Help.
void BindApplicationCommands(CBrowserApp& app);

} // namespace velkarn::browser
