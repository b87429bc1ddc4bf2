// The names and units of an element kind's parameters, in index order.
//
// Elements expose their parameters by index and by exact name; this table
// answers the name and unit questions and turns a name into an index, so
// that every kind answers them alike: case and spaces count, and an index
// outside the rows or an unknown name gives the empty string or -1.
// The table refers to its rows without copying them: each kind keeps them
// in a static array.
#ifndef QUON_LIB_OPTICS_PARAMETERTABLE_H
#define QUON_LIB_OPTICS_PARAMETERTABLE_H

#include <cstddef>
#include <string>

class ParameterTable {
public:
    struct Row {
        const char* name;  // shown to the user and used for lookups
        const char* unit;  // "" for dimensionless parameters
    };

    template <std::size_t N>
    constexpr explicit ParameterTable(const Row (&kindRows)[N])
        : rows(kindRows), count(static_cast<int>(N))
    {
    }

    // Index of the row named exactly 'name', or -1.
    int indexOf(const std::string& name) const;
    // Name / unit of row i; empty outside the rows.
    std::string name(int i) const;
    std::string unit(int i) const;

private:
    bool holds(int i) const;

    const Row* rows;
    int count;
};

#endif // QUON_LIB_OPTICS_PARAMETERTABLE_H
