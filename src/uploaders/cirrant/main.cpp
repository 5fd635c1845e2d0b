#include "uploaders/cirrant/cirrant_client.h"
#include "uploaders/windows/uploader_main.h"

int main(int argc, char** argv)
{
    using namespace velkarn::uploader;
    return UploaderMain(argc, argv, "velkarn-cirrant", ClientOf<CirrantClient>);
}
