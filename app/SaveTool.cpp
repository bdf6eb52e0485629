#include "app/Options.h"

#include <iostream>

int RunSaveTool(const Options&) {
    std::cerr << "stride: save slots are not readable by this build yet\n";
    return 1;
}
