// A header that needs b.
#include "lib/b.h"
