#include "Application.h"
#include "Unit1.h"

int main(int argc, char *argv[])
{
    const bool ok = Application.Guard([&] {
        Application.Initialize(argc, argv);
        Application.CreateForm(Form1);
        Application.Run();
    });
    Application.Shutdown();
    // A failure that was shown must not look like success to the caller.
    return ok ? 0 : 1;
}
