// Includes a, and nothing reaches back to it.
#include "lib/a.h"
