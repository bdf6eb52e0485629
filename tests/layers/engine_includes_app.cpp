// Must not compile: the engine knows nothing of the executable.
#include "app/Options.h"
