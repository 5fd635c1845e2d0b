#pragma once

#include "dataset/editor/child_frame.h"
#include "dataset/editor/main_frame.h"
#include "dataset/lib/script.h"
#include "engines/engines.h"
#include "support/gui/gui_test.h"
#include "support/storage/storages.h"
#include "ui/text.h"

#include <QLineEdit>

namespace velkarn::dastrel {

class DastrelTest : public test::GuiTest {
protected:
    DastrelTest()
    {
        RegisterEngines();
        test::ShowWindow(frame);
    }

    void New(const char* type_key)
    {
        ExpectDialog("newDatasetDialog", [type_key](QWidget& dialog) {
            test::Choose(dialog, "type", Text(type_key));
            test::Click(dialog, "ok");
        });
        test::Trigger(frame, "new");
    }

    void Open(std::string_view script)
    {
        test::WriteFile(folder / "Job.bk", script);
        frame.OpenDocumentFile(test::Path(folder / "Job.bk"));
    }

    void ExpectSaveAs(const QString& name)
    {
        ExpectDialog("saveAsDialog", [name](QWidget& dialog) {
            test::Type(dialog, "name", name);
            test::Click(dialog, "ok");
        });
    }

    void Enter(const char* row, const std::string& text)
    {
        test::Type(child(), row, QString::fromStdString(text));
        test::PressKey(test::Find(child(), row), Qt::Key_Return);
    }

    CChildFrame& child() const { return *frame.ActiveChild(); }
    CDastrelDoc& document() const { return child().document(); }
    dslib::backup_job& job() const { return dynamic_cast<CBackupDoc&>(document()).job(); }

    test::TempDir folder;
    CMainFrame frame;
};

} // namespace velkarn::dastrel
