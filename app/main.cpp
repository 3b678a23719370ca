#include "app/forms/runtime.h"
#include "app/module1.h"
#include "app/windows.h"

int main(int argc, char** argv) {
    int result = 0;
    {
        forms::Runtime runtime(argc, argv);
        result = runtime.run(Main);
        DestroyWindows();
    }
    return result;
}
