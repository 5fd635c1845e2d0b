#include "ui/guard.h"

#include "base/error.h"
#include "ui/message_box.h"
#include "ui/text.h"

namespace velkarn {

bool RunGuarded(const std::function<void()>& command)
{
    QString text;
    try {
        command();
        return true;
    } catch (const user_abort&) {
        return false;
    } catch (const std::exception& error) {
        text = ToQt(ErrorText(error));
    } catch (...) {
        text = Text("UI.ERR_UNEXPECTED");
    }
    ShowError(text);
    return false;
}

std::function<void()> Guard(std::function<void()> command)
{
    return [command = std::move(command)] { RunGuarded(command); };
}

} // namespace velkarn
