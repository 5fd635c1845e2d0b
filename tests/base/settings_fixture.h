#pragma once

#include "base/error.h"
#include "base/xsettings.h"
#include "support/core/files.h"

#include <gmock/gmock.h>

namespace dori {

/// A store with three empty layers. The tests use the settings name "App".
class SettingsFixture : public testing::Test {
protected:
    SettingsFixture()
    {
        SetSettingsDir(xstring::from_native(root_ / "user"), SETTINGS_LAYER::User);
        SetSettingsDir(xstring::from_native(root_ / "default"), SETTINGS_LAYER::Default);
        SetSettingsDir(xstring::from_native(root_ / "forced/"), SETTINGS_LAYER::Forced);
        SetSettingsErrorReporter([this](const xstring& caption, const xstring& message) {
            reports_.push_back((caption + u": " + message).native());
        });
    }

    ~SettingsFixture() override
    {
        SetSettingsErrorReporter({});
        SetSettingsLoadErrorMode(SettingsLoadErrorMode::ReportAndSetAside);
    }

    /// A file that holds one integer, "N".
    static std::string FileWith(int number)
    {
        return "<DoriSettings><IntegerValue Name='N' Value='" + std::to_string(number) + "'/></DoriSettings>";
    }

    static std::string ErrorOf(const std::function<void()>& action)
    {
        try {
            action();
        } catch (const generic_error& error) {
            return error.message().native();
        }
        return "no error";
    }

    const test::TempDir root_;
    const std::string user_file_ = root_ / "user/App.xml";
    const std::string forced_file_ = root_ / "forced/App.xml";
    std::vector<std::string> reports_;
};

} // namespace dori
