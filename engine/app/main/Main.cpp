// The game's entry point: everything else happens inside the application it creates.

#include "engine/app/ApplicationMain.h"

int main(int argc, char** argv)
{
    return Engine::ApplicationMain(argc, argv, &CreateApplication);
}
