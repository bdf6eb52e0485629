// Must not compile: the game knows nothing of the executable.
#include "app/Options.h"
