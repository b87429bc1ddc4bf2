/*
 * Answers name, unit and index queries by scanning a small fixed row array.
 */
#include "lib/optics/parametertable.h"

int ParameterTable::indexOf(const std::string& name) const
{
    // If two rows shared a name, the first would win.
    for (int i = 0; i < count; ++i)
        if (name == rows[i].name)
            return i;
    return -1;
}

std::string ParameterTable::name(int i) const
{
    return holds(i) ? rows[i].name : std::string();
}

std::string ParameterTable::unit(int i) const
{
    return holds(i) ? rows[i].unit : std::string();
}

bool ParameterTable::holds(int i) const
{
    return i >= 0 && i < count;
}
