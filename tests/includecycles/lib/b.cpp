// Only the source of b reaches back to a: a cycle once b.h and b.cpp are one unit.
#include "lib/b.h"
#include "lib/a.h"
