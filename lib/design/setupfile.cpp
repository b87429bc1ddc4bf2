/*
 * Reads and writes a design as a JSON text. Reading goes from the file's bytes through a nesting
 * check and the JSON parser to a walk that fills a setup key by key; the walk stops at its first
 * complaint by throwing, and parse() turns that into a message starting with the file name.
 * Writing builds an ordered document, and saving hands its text to a file replacement that is
 * committed at the end. Elements are read and named before the diagram, because its axes refer to
 * them by name.
 */
#include "lib/design/setupfile.h"

#include <cerrno>
#include <cmath>
#include <cstring>
#include <limits>
#include <memory>
#include <unordered_map>
#include <utility>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <nlohmann/json.hpp>

#include "lib/optics/elementcatalogue.h"
#include "lib/io/replacefile.h"

namespace {

using Json = nlohmann::json;
// Written keys keep the order in which they are set, so equal setups give
// equal texts and an element's parameters appear in the element's order.
using OrderedJson = nlohmann::ordered_json;

// JSON has no infinities or not-a-number; the strings stand in for them.
OrderedJson number(double v)
{
    if (std::isnan(v))
        return "nan";
    if (std::isinf(v))
        return v > 0 ? "inf" : "-inf";
    return v;
}

// The reader's first complaint; thrown only inside this unit and caught by
// parse(), so a check deep in the walk can stop it in one line.
struct Refusal {
    std::string problem;
};

// Marked as not returning, so a function with a result may end in a call to it, as readAxis()
// does.
[[noreturn]] void refuse(std::string problem)
{
    throw Refusal{std::move(problem)};
}

std::string inQuotes(const std::string& s)
{
    return "\"" + s + "\"";
}

// The value of a number key: a JSON number, or one of the strings that
// stand for the numbers JSON lacks.
bool toNumber(const Json& v, double& out)
{
    // Whole numbers count too, so 1 and 1.0 read alike. The three strings must match exactly, and
    // out is left untouched when the answer is false.
    if (v.is_number()) {
        out = v.get<double>();
        return true;
    }
    if (v.is_string()) {
        const std::string& s = v.get_ref<const std::string&>();
        if (s == "inf") {
            out = std::numeric_limits<double>::infinity();
            return true;
        }
        if (s == "-inf") {
            out = -std::numeric_limits<double>::infinity();
            return true;
        }
        if (s == "nan") {
            out = std::numeric_limits<double>::quiet_NaN();
            return true;
        }
    }
    return false;
}

const char* typeName(const Json& v)
{
    switch (v.type()) {
    case Json::value_t::null: return "null";
    case Json::value_t::object: return "an object";
    case Json::value_t::array: return "a list";
    case Json::value_t::string: return "a text";
    case Json::value_t::boolean: return "true or false";
    // JSON numbers are stored as signed, unsigned or floating-point values; one wording covers all
    // three.
    default: return "a number";
    }
}

const Json& objectIn(const Json& parent, const char* key, const std::string& where)
{
    // at() throws when the key is missing, and parse() would report that only as a file that could
    // not be read. Callers therefore check that the key exists before coming here.
    const Json& v = parent.at(key);
    if (!v.is_object())
        refuse(where + inQuotes(key) + " must be an object, not " + typeName(v));
    return v;
}

double numberIn(const Json& parent, const char* key, const std::string& where)
{
    const auto it = parent.find(key);
    if (it == parent.end())
        refuse(where + inQuotes(key) + " is missing");
    double v = 0.0;
    if (!toNumber(*it, v))
        refuse(where + inQuotes(key) + " must be a number (or \"inf\", \"-inf\", \"nan\"), not "
               + typeName(*it));
    return v;
}

std::string textIn(const Json& parent, const char* key, const std::string& where)
{
    const auto it = parent.find(key);
    if (it == parent.end())
        refuse(where + inQuotes(key) + " is missing");
    if (!it->is_string())
        refuse(where + inQuotes(key) + " must be a text, not " + typeName(*it));
    return it->get<std::string>();
}

std::string kindList()
{
    std::string list;
    for (MatrixGenerator::type k : ElementCatalogue::kinds()) {
        // Kinds that cannot be built are left out, since readElement() would refuse them as well.
        if (!ElementCatalogue::create(k))
            continue;
        if (!list.empty())
            list += ", ";
        list += ElementCatalogue::displayName(k);
    }
    return list;
}

// Refuses a text nested deeper than SetupFile::maxDepth before the parser
// sees it, counting brackets outside strings. A text that is not JSON may be
// misjudged here; the parser refuses it anyway.
void checkDepth(const std::string& text)
{
    int depth = 0;
    bool inString = false;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (inString) {
            // The character after a backslash is skipped, so an escaped quote does not end the
            // string and a bracket behind it is still not counted.
            if (c == '\\')
                ++i;
            else if (c == '"')
                inString = false;
        } else if (c == '"') {
            inString = true;
        } else if (c == '[' || c == '{') {
            if (++depth > SetupFile::maxDepth)
                refuse("lists and objects are nested deeper than "
                       + std::to_string(SetupFile::maxDepth) + " levels");
        } else if (c == ']' || c == '}') {
            --depth;
        }
    }
}

// "line 3, column 7" of the character at 'offset' (0-based), columns
// counted in bytes from 1.
std::string position(const std::string& text, std::size_t offset)
{
    std::size_t line = 1;
    std::size_t lineStart = 0;
    for (std::size_t i = 0; i < offset && i < text.size(); ++i)
        if (text[i] == '\n') {
            ++line;
            lineStart = i + 1;
        }
    return "line " + std::to_string(line) + ", column " + std::to_string(offset - lineStart + 1);
}

Setup::Element readElement(const Json& v, std::size_t i)
{
    // Starts as the bare position and gains the name once that has been read, so later complaints
    // can show both.
    std::string label = "element " + std::to_string(i);
    if (!v.is_object())
        refuse(label + " must be an object, not " + typeName(v));
    Setup::Element e;
    const auto name = v.find("name");
    if (name != v.end()) {
        if (!name->is_string())
            refuse(label + ": \"name\" must be a text, not " + typeName(*name));
        e.name = name->get<std::string>();
        if (e.name.empty())
            refuse(label + ": the name is empty");
        label += " (" + e.name + ")";
    }
    const std::string where = label + ": ";
    const std::string kindName = textIn(v, "kind", where);
    const std::optional<MatrixGenerator::type> kind = ElementCatalogue::kindFromName(kindName);
    if (!kind)
        refuse(where + "unknown kind " + inQuotes(kindName) + "; the kinds are " + kindList());
    e.kind = *kind;
    // The new element of the kind gives the parameters, their order and the
    // values of those the file leaves out.
    const std::unique_ptr<MatrixGenerator> made = ElementCatalogue::create(e.kind);
    if (!made)
        refuse(where + "a " + kindName + " cannot be built; the kinds are " + kindList());
    // Both lookups go by index and the loop ends at the first null. This fills the complete list
    // before the file's own values are looked at.
    for (int k = 0; made->getParameter(k); ++k)
        e.parameters.push_back({made->getParameterName(k), *made->getParameter(k)});
    if (v.contains("parameters")) {
        const Json& given = objectIn(v, "parameters", where);
        for (const auto& p : given.items()) {
            // Finds where the named parameter stands in the element's list. The file may give its
            // parameters in another order; the list keeps the element's order because only values
            // are replaced.
            const int k = [&] {
                for (std::size_t n = 0; n < e.parameters.size(); ++n)
                    if (e.parameters[n].name == p.key())
                        return static_cast<int>(n);
                return -1;
            }();
            if (k < 0)
                refuse(where + "unknown parameter " + inQuotes(p.key()) + "; "
                       + Setup::parametersOf(e.kind));
            // The number goes straight over the default value. A value of the wrong type leaves
            // the default in place, but the refusal then discards the whole element anyway.
            if (!toNumber(p.value(), e.parameters[static_cast<std::size_t>(k)].value))
                refuse(where + "parameter " + inQuotes(p.key())
                       + " must be a number (or \"inf\", \"-inf\", \"nan\"), not "
                       + typeName(p.value()));
        }
    }
    return e;
}

Setup::Axis readAxis(const Json& diagram, const char* plane, const Setup& s)
{
    const std::string where = std::string("stability_diagram ") + plane + ": ";
    // Tested here so that a missing axis gets its own message instead of an exception from at().
    if (!diagram.contains(plane))
        refuse(where + "the axis is missing");
    const Json& v = objectIn(diagram, plane, "stability_diagram: ");
    Setup::Axis axis;
    axis.element = textIn(v, "element", where);
    axis.parameter = textIn(v, "parameter", where);
    axis.width = numberIn(v, "width", where);
    // Names are unique by the time this runs, so the first element that matches settles the
    // matter: either it has the parameter or the axis is refused.
    for (const Setup::Element& e : s.elements) {
        if (e.name != axis.element)
            continue;
        for (const Setup::Parameter& p : e.parameters)
            if (p.name == axis.parameter)
                return axis;
        refuse(where + "the element " + inQuotes(axis.element) + " has no parameter "
               + inQuotes(axis.parameter) + "; " + Setup::parametersOf(e.kind));
    }
    refuse(where + "there is no element named " + inQuotes(axis.element) + "; " + s.elementNames());
}

Setup::Beam readBeam(const Json& beam, const char* plane)
{
    const std::string where = std::string("initial_beam ") + plane + ": ";
    if (!beam.contains(plane))
        refuse(where + "the plane is missing");
    const Json& v = objectIn(beam, plane, "initial_beam: ");
    Setup::Beam b;
    b.w = numberIn(v, "w_mm", where);
    b.R = numberIn(v, "R_mm", where);
    // Without the key the beam keeps the default of 1.0. The check below is negated so that "nan"
    // fails it, and the finite test catches "inf", which numberIn() accepts.
    if (v.contains("m2")) {
        b.m2 = numberIn(v, "m2", where);
        // No real beam is better than an ideal Gaussian.
        if (!(b.m2 >= 1.0) || !std::isfinite(b.m2))
            refuse(where + "\"m2\" must be a finite number of at least 1, not " + number(b.m2).dump());
    }
    return b;
}

Setup readSetup(const Json& doc)
{
    if (!doc.is_object())
        refuse(std::string("not a Quon setup (the file holds ") + typeName(doc)
               + ", not an object)");
    const auto version = doc.find("quon_setup");
    if (version == doc.end())
        refuse("not a Quon setup (\"quon_setup\" is missing)");
    // Only numbers written as integers pass; 1.0 is stored as floating point and is refused.
    if (!version->is_number_integer())
        refuse("not a Quon setup (\"quon_setup\" must be a whole number, not "
               + std::string(typeName(*version)) + ")");
    // The parser stores non-negative integers as unsigned and negative ones as signed, so each is
    // compared in its own type. Read as signed, a value of 2^63 would turn negative and no longer
    // look newer.
    if (version->is_number_unsigned()
            ? version->get<std::uint64_t>() > static_cast<std::uint64_t>(SetupFile::version)
            : version->get<std::int64_t>() > SetupFile::version)
        refuse("written by a newer Quon (format " + version->dump()
               + "); this one reads format " + std::to_string(SetupFile::version)
               + " and older");
    // What is left is too small or negative: 0 is unsigned but below 1, and -1 passes the
    // comparison above and is stopped here by its signed type.
    if (!version->is_number_unsigned() || version->get<std::uint64_t>() < 1)
        refuse("\"quon_setup\" " + version->dump() + " is not a format version");

    Setup s;
    if (doc.contains("description"))
        s.description = textIn(doc, "description", "");

    const std::string configuration = textIn(doc, "configuration", "");
    if (const std::optional<BeamPath::configuration> named = PathConfiguration::named(configuration))
        s.configuration = *named;
    else
        refuse("unknown configuration " + inQuotes(configuration) + "; it is "
               + PathConfiguration::wordList("\"", " or "));

    s.wavelength = numberIn(doc, "wavelength_um", "");

    if (doc.contains("initial_beam")) {
        const Json& beam = objectIn(doc, "initial_beam", "");
        Setup::InitialBeam b;
        b.x = readBeam(beam, "x");
        b.y = readBeam(beam, "y");
        s.initialBeam = b;
    }

    const auto elements = doc.find("elements");
    if (elements == doc.end())
        refuse("\"elements\" is missing");
    if (!elements->is_array())
        refuse("\"elements\" must be a list, not " + std::string(typeName(*elements)));
    // The limit is applied before memory is reserved and before any element is built.
    if (elements->size() > SetupFile::maxElements)
        refuse("the file holds " + std::to_string(elements->size()) + " elements; Quon reads at most "
               + std::to_string(SetupFile::maxElements));
    s.elements.reserve(elements->size());
    // Maps each explicit name to the position that used it first, so the complaint about a repeat
    // can point at both elements.
    std::unordered_map<std::string, std::size_t> named;
    for (std::size_t i = 0; i < elements->size(); ++i) {
        s.elements.push_back(readElement((*elements)[i], i));
        const std::string& name = s.elements.back().name;
        if (name.empty())
            continue;
        const auto first = named.emplace(name, i);
        if (!first.second)
            refuse(s.elementLabel(i) + ": the name " + inQuotes(name) + " is already used by element "
                   + std::to_string(first.first->second));
    }
    // This has to follow the loop, because a generated number must avoid names given further down.
    // It has to precede the diagram, whose axes may use a generated name.
    s.nameUnnamed();

    if (doc.contains("stability_diagram")) {
        const Json& diagram = objectIn(doc, "stability_diagram", "");
        Setup::Diagram d;
        d.x = readAxis(diagram, "x", s);
        d.y = readAxis(diagram, "y", s);
        s.diagram = d;
    }
    return s;
}

// The setup of the result is left as a new ReadResult has it; only the message is filled in.
SetupFile::ReadResult refused(const std::string& fileName, const std::string& problem)
{
    SetupFile::ReadResult r;
    r.message = fileName + ": " + problem;
    return r;
}

} // namespace

// An empty text means failure. A written one ends in a newline and so is never empty, which save()
// relies on.
std::string SetupFile::write(const Setup& s)
{
    try {
        OrderedJson doc;
        doc["quon_setup"] = version;
        doc["description"] = s.description;
        doc["configuration"] = PathConfiguration::word(s.configuration);
        doc["wavelength_um"] = number(s.wavelength);
        if (s.initialBeam) {
            // An ordered object keeps its keys in a vector, so adding a key to doc may move the
            // values already there. This reference must not be used once "elements" has been
            // added.
            OrderedJson& beam = doc["initial_beam"];
            beam["x"]["w_mm"] = number(s.initialBeam->x.w);
            beam["x"]["R_mm"] = number(s.initialBeam->x.R);
            // Left out for an ideal Gaussian, so files without M^2 stay
            // as they were.
            if (!(s.initialBeam->x.m2 == 1.0))
                beam["x"]["m2"] = number(s.initialBeam->x.m2);
            beam["y"]["w_mm"] = number(s.initialBeam->y.w);
            beam["y"]["R_mm"] = number(s.initialBeam->y.R);
            // The negated test also holds for not-a-number, so such a value is written out rather
            // than silently left at the default.
            if (!(s.initialBeam->y.m2 == 1.0))
                beam["y"]["m2"] = number(s.initialBeam->y.m2);
        }
        // Starting from an explicit array makes a design without elements come out as [] rather
        // than null, which readSetup() would refuse.
        OrderedJson& elements = doc["elements"] = OrderedJson::array();
        for (const Setup::Element& e : s.elements) {
            OrderedJson element;
            element["kind"] = ElementCatalogue::displayName(e.kind);
            element["name"] = e.name;
            // For the same reason an element without parameters gets {}, which objectIn() accepts,
            // and not null.
            OrderedJson& parameters = element["parameters"] = OrderedJson::object();
            for (const Setup::Parameter& p : e.parameters)
                parameters[p.name] = number(p.value);
            elements.push_back(std::move(element));
        }
        if (s.diagram) {
            OrderedJson& diagram = doc["stability_diagram"];
            // The pairs point at the axes instead of copying them, and their order puts x before y
            // in the text.
            for (const auto& [plane, axis] : {std::pair<const char*, const Setup::Axis*>{"x", &s.diagram->x},
                                              {"y", &s.diagram->y}}) {
                OrderedJson& a = diagram[plane];
                a["element"] = axis->element;
                a["parameter"] = axis->parameter;
                a["width"] = number(axis->width);
            }
        }
        // Texts that are not UTF-8 (names given by code, never by a file
        // read here) get replacement characters rather than a lost file.
        return doc.dump(2, ' ', false, OrderedJson::error_handler_t::replace) + "\n";
    } catch (...) {
        // Only running out of memory gets here.
        return std::string();
    }
}

SetupFile::ReadResult SetupFile::parse(const std::string& text, const std::string& fileName)
{
    try {
        // A text of nothing but white space gets this plain answer instead of a complaint about
        // JSON that ends early.
        if (text.find_first_not_of(" \t\r\n") == std::string::npos)
            return refused(fileName, "the file is empty");
        // A refusal thrown here skips the parser and is caught at the end of this function,
        // together with those of readSetup().
        checkDepth(text);
        Json doc;
        try {
            doc = Json::parse(text);
        } catch (const Json::parse_error& e) {
            // e.byte counts the characters read, the offending one included.
            const std::size_t at = e.byte > 0 ? e.byte - 1 : 0;
            if (at >= text.size())
                return refused(fileName, "not a Quon setup: the JSON text ends early, at "
                                             + position(text, text.size()));
            return refused(fileName, "not a Quon setup: the JSON text is broken at "
                                         + position(text, at));
        } catch (const Json::out_of_range& e) {
            // The only range error of parsing: a number beyond the doubles.
            const std::string what = e.what();
            // The library puts the offending number between single quotes in its message, so
            // '1e999' yields 1e999. If no such pair is found, the sentence falls back to "a
            // number".
            const std::size_t open = what.find('\'');
            const std::size_t close = what.rfind('\'');
            const std::string number =
                open != std::string::npos && close > open ? what.substr(open + 1, close - open - 1)
                                                          : std::string("a number");
            return refused(fileName, "the number " + number
                                         + " is too large; write \"inf\" or \"-inf\" for an "
                                           "infinite value");
        }
        ReadResult r;
        // Assigned only once the whole walk has succeeded, so a refused file never leaves a partly
        // filled setup in the result.
        r.setup = readSetup(doc);
        return r;
    } catch (const Refusal& refusal) {
        return refused(fileName, refusal.problem);
    } catch (const std::bad_alloc&) {
        return refused(fileName, "there is not enough memory to read it");
    } catch (...) {
        // Catches what has no wording of its own, such as other exceptions of the JSON library, so
        // that none of them reaches the caller.
        return refused(fileName, "the file could not be read");
    }
}

SetupFile::ReadResult SetupFile::read(const std::string& path)
{
    // Not blocking: a named pipe would otherwise wait for a writer.
    errno = 0;
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0) {
        // Copied at once, because building the message may change errno.
        const int error = errno;
        ReadResult r = refused(path, std::strerror(error));
        r.error = error;
        return r;
    }
    struct stat st;
    std::string problem;
    int error = 0;
    std::string text;
    // Asks about the open descriptor rather than the path, so the answer concerns the very file
    // that is read below, even if the path is replaced meanwhile.
    if (::fstat(fd, &st) != 0) {
        error = errno;
        problem = std::strerror(error);
    } else if (S_ISDIR(st.st_mode)) {
        // A directory can be opened for reading, so it has to be recognised here; the code is set
        // by hand because no call has failed.
        error = EISDIR;
        problem = std::strerror(EISDIR);
    } else if (!S_ISREG(st.st_mode)) {
        // No system error lies behind this refusal, so error stays 0 and only the message tells
        // what happened.
        problem = "not a file but a device or a pipe";
    } else if (static_cast<std::uintmax_t>(st.st_size) > maxBytes) {
        problem = "the file is larger than 16 MB, far more than any setup needs";
    } else {
        try {
            // Sized before reading, so the bytes go straight into the text. Whatever is added to
            // the file after the size was taken is not read.
            text.resize(static_cast<std::size_t>(st.st_size));
        } catch (...) {
            problem = "there is not enough memory to read it";
        }
        std::size_t got = 0;
        while (problem.empty() && got < text.size()) {
            errno = 0;
            // One call may deliver fewer bytes than asked for, so reading goes on behind what has
            // arrived.
            const ssize_t n = ::read(fd, &text[got], text.size() - got);
            // A signal interrupted the call before it delivered anything; the same read is tried
            // again.
            if (n < 0 && errno == EINTR)
                continue;
            if (n < 0) {
                error = errno;
                problem = std::strerror(error);
            }
            // Zero means the end of the file came before the expected size. That is no error: the
            // text is cut to what arrived.
            if (n <= 0)
                break;
            got += static_cast<std::size_t>(n);
        }
        text.resize(got);  // a file that shrank while being read
    }
    ::close(fd);
    // Checked after the close, so the descriptor is released on each way out. The error code was
    // saved earlier, as close() may change errno.
    if (!problem.empty()) {
        ReadResult r = refused(path, problem);
        r.error = error;
        return r;
    }
    return parse(text, path);
}

bool SetupFile::save(const Setup& setup, const std::string& path, std::string* reason)
{
    const std::string text = write(setup);
    ReplaceFile file;
    // Returns before open(), so a text that could not be built does not replace an existing file.
    if (text.empty()) {
        if (reason)
            *reason = "there is not enough memory to write it";
        return false;
    }
    if (file.open(path))
        file.write(text.data(), text.size());
    // Called even when open() failed. Its answer alone decides the result, and failure() then
    // supplies the reason.
    const bool saved = file.commit();
    // On success the reason is cleared, so a text left from an earlier attempt does not linger.
    if (reason)
        *reason = saved ? std::string() : file.failure();
    return saved;
}
