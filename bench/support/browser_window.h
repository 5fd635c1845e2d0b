#pragma once

#include "browser/ui/frame/main_frame.h"
#include "engines/engines.h"
#include "support/core/sandbox.h"
#include "support/measure.h"
#include "ui/application.h"

#include <QApplication>

#include <cstdlib>

namespace bench {

/// The work, up to the point where the Browser's window shows its result.
inline Work UntilPainted(const Work& work)
{
    return [work] {
        work();
        QApplication::processEvents();
        velkarn::browser::MainFrame().repaint();
    };
}

/// Runs `body` as the Browser's program: offscreen, and with settings of its own.
inline int RunAsBrowser(const std::function<int()>& body)
{
    const test::TempDir root;
    test::EnterSandbox(root);
    setenv("QT_QPA_PLATFORM", "offscreen", 1);
    velkarn::RegisterEngines();
    return velkarn::RunGuiProgram({"Velkarn Browser", "velkarn-browser"}, body);
}

} // namespace bench
