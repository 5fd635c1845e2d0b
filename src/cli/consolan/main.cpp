#include "cli/consolan/consolan.h"

int main(int argc, char** argv)
{
    return velkarn::consolan::ConsolanMain(argc, argv);
}
