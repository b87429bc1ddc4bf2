// A JSON report of the core (AnalysisReport::toJson) as Python objects:
// objects become dicts in the report's key order, arrays lists, integers
// ints, other numbers floats, null None. The core writes non-finite numbers
// as the strings "inf", "-inf" and "nan"; outside the keys that hold text
// (names, kinds, the configuration) those become the floats they stand for.
#ifndef QUON_PYTHON_JSONTOPYTHON_H
#define QUON_PYTHON_JSONTOPYTHON_H

#include <pybind11/pybind11.h>

#include <nlohmann/json.hpp>

class JsonToPython {
public:
    static pybind11::object convert(const nlohmann::ordered_json& value);
};

#endif // QUON_PYTHON_JSONTOPYTHON_H
