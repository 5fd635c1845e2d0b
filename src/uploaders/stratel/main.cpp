#include "uploaders/stratel/stratel_client.h"
#include "uploaders/windows/uploader_main.h"

int main(int argc, char** argv)
{
    using namespace velkarn::uploader;
    return UploaderMain(argc, argv, "velkarn-stratel", ClientOf<StratelClient>);
}
