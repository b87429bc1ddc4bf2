/*
 * Walks a JSON tree depth first and builds the matching Python objects, so the interpreter's lock
 * must be held. Whether a string may stand for a number depends on the key it sits under, which
 * the walk passes down one level.
 */
#include "python/jsontopython.h"

#include <limits>
#include <string>

namespace py = pybind11;

namespace {

// Without this list an element named "nan" would reach Python as a float.
bool holdsText(const std::string& key)
{
    return key == "configuration" || key == "name" || key == "kind";
}

py::object convertValue(const nlohmann::ordered_json& value, bool text)
{
    switch (value.type()) {
    case nlohmann::json::value_t::null:
        return py::none();
    case nlohmann::json::value_t::boolean:
        return py::bool_(value.get<bool>());
    case nlohmann::json::value_t::number_integer:
        return py::int_(value.get<long long>());
    case nlohmann::json::value_t::number_unsigned:
        return py::int_(value.get<unsigned long long>());
    case nlohmann::json::value_t::number_float:
        return py::float_(value.get<double>());
    case nlohmann::json::value_t::string: {
        const std::string& s = value.get_ref<const std::string&>();
        if (!text) {
            if (s == "inf")
                return py::float_(std::numeric_limits<double>::infinity());
            if (s == "-inf")
                return py::float_(-std::numeric_limits<double>::infinity());
            if (s == "nan")
                return py::float_(std::numeric_limits<double>::quiet_NaN());
        }
        return py::str(s);
    }
    case nlohmann::json::value_t::array: {
        py::list list;
        // List items have no key of their own, so "inf" in an array becomes a float whatever key
        // the array has.
        for (const auto& item : value)
            list.append(convertValue(item, false));
        return std::move(list);
    }
    case nlohmann::json::value_t::object: {
        py::dict dict;
        for (const auto& item : value.items())
            dict[py::str(item.key())] = convertValue(item.value(), holdsText(item.key()));
        return std::move(dict);
    }
    // What is left of the library's value types is binary and discarded.
    default:
        return py::none();
    }
}

} // namespace

py::object JsonToPython::convert(const nlohmann::ordered_json& value)
{
    return convertValue(value, false);
}
