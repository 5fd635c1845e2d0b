#include "support/core/sandbox.h"

#include <gmock/gmock.h>

#include <csignal>

int main(int argc, char** argv)
{
    testing::InitGoogleMock(&argc, argv);
    std::signal(SIGPIPE, SIG_IGN);
    const test::TempDir root;
    test::EnterSandbox(root);
    return RUN_ALL_TESTS();
}
