#include "velmora_app.h"

// InitInstance runs the application, and main always returns 0.
int main(int argc, char** argv)
{
    CVelmoraApp app(argc, argv);
    app.InitInstance();
    return 0;
}
