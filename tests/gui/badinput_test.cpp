// Odd input into every place of the main window that takes text: the
// wavelength, the initial-beam and system-matrix fields, the Value cells of
// the property table and the two range spin controls, in each configuration.
// After every input the window must still answer events, the list and the
// table must still describe the path, nothing may reach standard error, and
// once the good value is typed back the path must be exactly as before.
#include "lib/io/numbertext.h"
#include "lib/analysis/stability.h"
#include "tests/gui/diagramsupport.h"
#include "tests/gui/harness.h"
#include "tests/gui/listsupport.h"
#include "tests/gui/mainwindowtestaccess.h"

#include <gtest/gtest.h>

#include <dlfcn.h>
#include <unistd.h>

#include <chrono>
#include <cmath>
#include <condition_variable>
#include <cstdlib>
#include <iterator>
#include <limits>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace {

#if defined(__SANITIZE_ADDRESS__)
// The sanitizer run walks the whole stack at every allocation (for its leak
// reports), which makes the toolkit's drawing many times slower.
constexpr bool underSanitizers = true;
#else
constexpr bool underSanitizers = false;
#endif

const double inf = std::numeric_limits<double>::infinity();
const double nan = std::numeric_limits<double>::quiet_NaN();

struct BadText {
    std::string text;
    const char* label;
    // The longest leading number, 0 when there is none: what the fields read.
    double stored;
    // Whether a Value cell takes it: all of it one finite number.
    bool cellTakes = false;
};

const std::vector<BadText>& badTexts()
{
    static const std::vector<BadText> texts = {
        {"", "empty", 0.0},
        {"abc", "abc", 0.0},
        {"12abc", "12abc", 12.0},
        {"-", "a lone minus", 0.0},
        {"1e400", "1e400", inf},
        {"nan", "nan", nan},
        {"inf", "inf", inf},
        {"-inf", "-inf", -inf},
        {"0." + std::string(9998, '5'), "10 000 characters", 5.0 / 9.0, true},
        {"\xC2\xB5m \xC3\x84\xC3\x96\xC3\x9C \xE6\x97\xA5\xE6\x9C\xAC", "non-ASCII", 0.0},
    };
    return texts;
}

wxString wx(const std::string& utf8)
{
    return wxString::FromUTF8(utf8.c_str());
}

bool sameValue(double a, double b)
{
    return (std::isnan(a) && std::isnan(b)) || a == b;
}

// Ends the process with the input named when one step takes far longer than
// any sane one: a hang would otherwise sit until CTest's timeout and not say
// which input caused it.
class Watchdog {
public:
    Watchdog() : report(dup(2)), thread([this] { watch(); }) {}
    ~Watchdog()
    {
        {
            std::lock_guard<std::mutex> lock(mutex);
            stopping = true;
        }
        wake.notify_all();
        thread.join();
        if (report >= 0)
            close(report);
    }
    Watchdog(const Watchdog&) = delete;
    Watchdog& operator=(const Watchdog&) = delete;

    void arm(const std::string& step)
    {
        std::lock_guard<std::mutex> lock(mutex);
        current = step;
        deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
        armed = true;
    }
    void disarm()
    {
        std::lock_guard<std::mutex> lock(mutex);
        armed = false;
    }

private:
    void watch()
    {
        std::unique_lock<std::mutex> lock(mutex);
        while (!stopping) {
            wake.wait_for(lock, std::chrono::milliseconds(200));
            if (armed && std::chrono::steady_clock::now() > deadline) {
                // Standard error itself may be captured by the test.
                const std::string message = "badinput: no answer after 60 s: " + current + "\n";
                if (report >= 0) {
                    const ssize_t written = write(report, message.data(), message.size());
                    static_cast<void>(written);  // nothing left to do if it failed
                }
                std::_Exit(3);
            }
        }
    }

    int report;
    std::mutex mutex;
    std::condition_variable wake;
    std::string current;
    std::chrono::steady_clock::time_point deadline;
    bool armed = false;
    bool stopping = false;
    std::thread thread;
};

// A GTK spin button is a text entry; the toolkit wrapper offers no way to
// type into it, so its text is edited through GTK itself, looked up at run
// time (the build has no GTK headers). Typing raises the text-change event
// as a key press does; Enter makes the button read and clamp its text.
class SpinTyping {
public:
    SpinTyping()
    {
        deleteText = reinterpret_cast<DeleteText>(dlsym(RTLD_DEFAULT, "gtk_editable_delete_text"));
        insertText = reinterpret_cast<InsertText>(dlsym(RTLD_DEFAULT, "gtk_editable_insert_text"));
    }
    bool available() const { return deleteText && insertText; }

    void type(wxTextCtrl* spin, const std::string& text) const
    {
        void* entry = spin->GetHandle();
        deleteText(entry, 0, -1);
        int position = 0;
        insertText(entry, text.c_str(), static_cast<int>(text.size()), &position);
    }
    // The key as the field receives it: a single-line field turns Return
    // into its Enter event itself.
    void pressEnter(wxTextCtrl* field) const
    {
        wxKeyEvent key(wxEVT_CHAR);
        key.m_keyCode = WXK_RETURN;
        key.SetEventObject(field);
        field->GetEventHandler()->ProcessEvent(key);
    }

private:
    using DeleteText = void (*)(void*, int, int);
    using InsertText = void (*)(void*, const char*, int, int*);
    DeleteText deleteText = nullptr;
    InsertText insertText = nullptr;
};

class BadInputSweep : public DiagramFixture {
protected:
    void SetUp() override
    {
        DiagramFixture::SetUp();
        if (HasFatalFailure())
            return;
        testing::internal::CaptureStderr();
        capturingStderr = true;
        buildPath();
        act("building the path", [&] { refresh(); });
        originals = parameterValues();
    }

    void TearDown() override
    {
        if (capturingStderr) {
            EXPECT_EQ(testing::internal::GetCapturedStderr(), "") << "standard error was written to";
        }
        DiagramFixture::TearDown();
    }

    // Runs one input or command with standard output captured (it carries
    // the redraw trace, thousands of lines here) and checked; it must end
    // well within the watchdog's time.
    template <class Action>
    void act(const std::string& step, Action action)
    {
        watchdog.arm(step);
        testing::internal::CaptureStdout();
        action();
        const std::string out = testing::internal::GetCapturedStdout();
        watchdog.disarm();
        expectOnlyKnownDiagnostics(step, out);
    }

    // A stable linear cavity, so that every bad value meets a drawn beam,
    // with one element of each kind whose parameters act differently: a
    // length, a focal length with tilts, surfaces with indices and tilts, a
    // graded index, a plate with a plane selector, and a radius.
    void buildPath()
    {
        path().setConfiguration(BeamPath::cavity);
        add(MatrixGenerator::flatEndMirror, "M1");
        add(MatrixGenerator::propagation, "d1", {{"d", 100}});
        add(MatrixGenerator::curvedMirror, "CM1", {{"f", 3000}, {"thetax", 0.01}});
        add(MatrixGenerator::curvedInterface, "CI1",
            {{"nIn", 1}, {"nOut", 1.5}, {"R", 5000}, {"ThetaY", 0.02}});
        add(MatrixGenerator::duct, "DU1", {{"distance", 20}, {"n0", 1.5}, {"n2", 0.0001}});
        add(MatrixGenerator::brewsterWindow, "BW1", {{"Index", 1.5}, {"Plane", 0}, {"Thickness", 5}});
        add(MatrixGenerator::curvedEndMirror, "M2", {{"ROC", 1000}});
    }

    std::vector<std::vector<double>> parameterValues()
    {
        std::vector<std::vector<double>> values;
        for (int i = 0; i < path().getElements(); ++i) {
            MatrixGenerator* element = path().getElement(static_cast<unsigned int>(i));
            values.emplace_back();
            for (int j = 0; element->getParameter(j); ++j)
                values.back().push_back(*element->getParameter(j));
        }
        return values;
    }

    std::string originalText(int element, int row) const
    {
        return numbertext::formatFixed(
            originals[static_cast<std::size_t>(element)][static_cast<std::size_t>(row)]);
    }

    void chooseConfiguration(int item)
    {
        const wxString name = window->ConfigurationChoice->GetString(static_cast<unsigned int>(item));
        act("choosing " + listtest::text(name), [&] {
            window->ConfigurationChoice->SetSelection(item);
            guitest::sendCommand(window->ConfigurationChoice, wxEVT_RADIOBOX, item, name);
        });
    }

    // The window answers an event queued behind everything the input left
    // pending (repaints included).
    void expectAnswerAfterPendingEvents(const std::string& step)
    {
        auto answered = std::make_shared<bool>(false);
        window->CallAfter([answered] { *answered = true; });
        act(step + ", then waiting for the next event", [&] {
            // A few rounds without waiting first: waitFor sleeps up to 10 ms
            // per round, which thousands of inputs would feel.
            for (int round = 0; round < 3 && !*answered; ++round)
                guitest::processPending();
            guitest::waitFor([&] { return *answered; }, 10000);
        });
        EXPECT_TRUE(*answered) << step << ": the window did not answer the next event";
    }

    // The window handles the next command at once.
    void expectAnswerToCommand(const std::string& step)
    {
        const int before = window->calls("preferences");
        bool chosen = false;
        act(step + ", then a command", [&] { chosen = guitest::chooseMenuItem(window, 521); });
        EXPECT_TRUE(chosen && window->calls("preferences") == before + 1)
            << step << ": the window did not handle the next command";
    }

    // The checks that follow every single input. Typing a good value back
    // needs no answer of its own (`answering` false): the next input has one.
    // Under the sanitizers a round of the event loop, which repaints the
    // whole window, costs a second, so there a command answers after each
    // input and the loops take a round after each field or parameter.
    void expectSound(const std::string& step, bool answering = true)
    {
        SCOPED_TRACE(step);
        if (answering && underSanitizers)
            expectAnswerToCommand(step);
        else if (answering)
            expectAnswerAfterPendingEvents(step);
        EXPECT_FALSE(MainWindowTestAccess::writingElement(*window));
        EXPECT_FALSE(MainWindowTestAccess::populatingStability(*window));

        // The list shows the path.
        const std::vector<std::string> entries = listtest::listEntries(*window);
        ASSERT_EQ(entries.size(), static_cast<std::size_t>(path().getElements()));
        for (std::size_t i = 0; i < entries.size(); ++i) {
            MatrixGenerator* element = path().getElement(static_cast<unsigned int>(i));
            EXPECT_EQ(entries[i], element->getName() + "(" + element->getTypeString() + ")");
        }

        // The table shows the selected element.
        const int selected = window->elementList->GetSelection();
        MatrixGenerator* shown = selected == wxNOT_FOUND
                                     ? nullptr
                                     : path().getElement(static_cast<unsigned int>(selected));
        EXPECT_EQ(MainWindowTestAccess::CurrentMatrix(*window), shown);
        const auto rows = listtest::tableRows(*window);
        int parameters = 0;
        while (shown && shown->getParameter(parameters))
            ++parameters;
        ASSERT_EQ(rows.size(), static_cast<std::size_t>(parameters));
        for (int r = 0; r < parameters; ++r) {
            EXPECT_EQ(rows[static_cast<std::size_t>(r)][0], shown->getParameterName(r));
            EXPECT_EQ(rows[static_cast<std::size_t>(r)][2], shown->getParameterUnit(r));
        }
    }

    void expectPathAsBuilt(const std::string& step)
    {
        EXPECT_EQ(parameterValues(), originals) << step << ": the path was not restored";
    }

    // Standard output may carry the redraw trace and the diagnostics of the
    // optics only; a stray line would mean a fault reported nowhere else.
    // (A failure reported inside the action lands here too, and is shown.)
    static void expectOnlyKnownDiagnostics(const std::string& step, const std::string& out)
    {
        std::string unknown;
        std::size_t start = 0;
        while (start < out.size()) {
            std::size_t end = out.find('\n', start);
            if (end == std::string::npos)
                end = out.size();
            const std::string line = out.substr(start, end - start);
            start = end + 1;
            if (line == "-" || line == ":" || line == "Not implemented yet."
                || line == "WARNING: plane=undefined in CurvedInterfaceMatrix::generate")
                continue;
            unknown += line + "\n";
        }
        EXPECT_EQ(unknown, "") << step << ": unexpected lines on standard output";
    }

    // An input keeps what is typed; the beam fields of a cavity are results
    // and go on showing the cavity's own beam (or nothing) whatever is
    // written into them.
    void typeIntoField(wxTextCtrl* field, const std::string& name, const BadText& bad,
                       bool keepsText = true)
    {
        const std::string step = name + " <- " + bad.label;
        act(step, [&] { field->SetValue(wx(bad.text)); });
        if (keepsText) {
            EXPECT_EQ(field->GetValue(), wx(bad.text)) << step << ": the field changed the typed text";
        }
        expectSound(step);
    }

    // Types `text` into the Value cell of `row` of element `element`.
    void typeIntoCell(int element, int row, const std::string& text, const std::string& step,
                      bool answering = true)
    {
        if (window->elementList->GetSelection() != element)
            act(step + ", selecting", [&] { listtest::select(*window, element); });
        act(step, [&] { listtest::editValueCell(*window, row, wx(text)); });
        expectSound(step, answering);
    }

    std::vector<std::vector<double>> originals;
    Watchdog watchdog;
    bool capturingStderr = false;
};

const char* const configurations[] = {"Linear", "Ring", "Open"};

// Whether the sweep of `configuration` takes input number `k` of a list.
// Under the sanitizers the whole sweep would take many minutes; there each
// input goes into one of the `count` configurations swept, in turn, so that
// every input and every configuration is still met.
bool sweeps(int configuration, std::size_t k, int count = 3)
{
    return !underSanitizers
           || k % static_cast<std::size_t>(count) == static_cast<std::size_t>(configuration);
}

// What the element holds after `typed` went into parameter `row`. A curved
// interface keeps one tilt only: forming its matrix zeroes the angle of the
// smaller magnitude, and ThetaX wins ties and comparisons with not-a-number.
double storedBy(MatrixGenerator& element, int row, double typed)
{
    if (element.getType() != MatrixGenerator::curvedInterface || row < 3)
        return typed;
    const double other = *element.getParameter(row == 3 ? 4 : 3);
    const bool yWins = row == 4 ? std::fabs(typed) > std::fabs(other)
                                : std::fabs(other) > std::fabs(typed);
    return (row == 4) == yWins ? typed : 0.0;
}

TEST_F(BadInputSweep, TextFieldsTakeAnyTextInEveryConfiguration)
{
    ASSERT_TRUE(path().isStable(Q::undefined));
    struct Field {
        wxTextCtrl* control;
        const char* name;
    };
    const Field fields[] = {
        {window->WavelengthText, "wavelength"},
        {window->InnitialWXText, "initial wx"},
        {window->InnitialRXText, "initial Rx"},
        {window->InnitialWYText, "initial wy"},
        {window->InnitialRYText, "initial Ry"},
        {window->textSystemMatrixAX, "Ax"},
        {window->textSystemMatrixBX, "Bx"},
        {window->textSystemMatrixCX, "Cx"},
        {window->textSystemMatrixDX, "Dx"},
        {window->textSystemMatrixAY, "Ay"},
        {window->textSystemMatrixBY, "By"},
        {window->textSystemMatrixCY, "Cy"},
        {window->textSystemMatrixDY, "Dy"},
    };
    for (int c = 0; c < 3; ++c) {
        chooseConfiguration(c);
        act("selecting d1", [&] { listtest::select(*window, 1); });
        for (std::size_t k = 0; k < std::size(fields); ++k) {
            const Field& field = fields[k];
            if (!sweeps(c, k))
                continue;
            const wxString good = field.control->GetValue();
            const bool cavityBeam = c != 2 && k >= 1 && k <= 4;
            for (const BadText& bad : badTexts()) {
                typeIntoField(field.control, std::string(configurations[c]) + ": " + field.name, bad,
                              !cavityBeam);
                act(field.name, [&] { field.control->SetValue(good); });
                expectSound(std::string(configurations[c]) + ": " + field.name + " restored", false);
            }
            expectAnswerAfterPendingEvents(std::string(configurations[c]) + ": " + field.name);
        }
        expectPathAsBuilt(configurations[c]);
    }
}

// The initial-beam fields are read-only results in a cavity and become the
// user's input in an open path: whatever is left in them, the window answers
// every change of configuration.
TEST_F(BadInputSweep, TextLeftInTheInitialBeamFieldsSurvivesAChangeOfConfiguration)
{
    wxTextCtrl* const beam[] = {window->InnitialWXText, window->InnitialRXText,
                                window->InnitialWYText, window->InnitialRYText};
    std::vector<wxString> good;
    for (wxTextCtrl* field : beam)
        good.push_back(field->GetValue());
    for (const BadText& bad : badTexts()) {
        chooseConfiguration(0);
        for (wxTextCtrl* field : beam)
            typeIntoField(field, std::string("Linear: initial beam"), bad, false);
        for (int c : {2, 1, 2, 0}) {
            chooseConfiguration(c);
            expectSound(std::string("initial beam ") + bad.label + ", then " + configurations[c]);
        }
        chooseConfiguration(2);
        for (std::size_t k = 0; k < good.size(); ++k)
            act("restoring the initial beam", [&] { beam[k]->SetValue(good[k]); });
    }
    expectPathAsBuilt("initial beam");
}

TEST_F(BadInputSweep, ValueCellsTakeAnyTextInEveryConfigurationAndStoreOnlyWholeNumbers)
{
    for (int c = 0; c < 3; ++c) {
        chooseConfiguration(c);
        std::size_t k = 0;
        for (int e = 0; e < path().getElements(); ++e) {
            MatrixGenerator* element = path().getElement(static_cast<unsigned int>(e));
            for (int r = 0; element->getParameter(r); ++r) {
                if (!sweeps(c, k++))
                    continue;
                const std::string where = std::string(configurations[c]) + ": " + element->getName()
                                          + " -> " + element->getParameterName(r);
                const std::string good = originalText(e, r);
                for (const BadText& bad : badTexts()) {
                    // A refused text leaves the value the cell held before.
                    const double expected = bad.cellTakes ? storedBy(*element, r, bad.stored)
                                                          : *element->getParameter(r);
                    typeIntoCell(e, r, bad.text, where + " <- " + bad.label);
                    EXPECT_TRUE(sameValue(*element->getParameter(r), expected))
                        << where << " <- " << bad.label << " stored " << *element->getParameter(r);
                    // Under the sanitizers the values follow one another,
                    // each meeting the one before instead of the good one.
                    if (!underSanitizers || &bad == &badTexts().back())
                        typeIntoCell(e, r, good, where + " restored", false);
                }
                ASSERT_EQ(numbertext::parseLeadingNumber(good), *element->getParameter(r)) << where;
                expectAnswerAfterPendingEvents(where);
            }
        }
        expectPathAsBuilt(configurations[c]);
    }
}

TEST_F(BadInputSweep, RangeControlsTakeAnyTextAndKeepAWidth)
{
    const SpinTyping typing;
    ASSERT_TRUE(typing.available()) << "GTK's entry functions were not found";
    bool picked = false;
    act("picking the axes", [&] { picked = pickX("d1 -> d") && pickY("M2 -> ROC"); });
    ASSERT_TRUE(picked);
    struct Spin {
        SweepWidthCtrl* range;
        wxTextCtrl* control;
        const char* name;
    };
    const Spin spins[] = {{window->StabilityXRange, window->StabilityXRange->textField(), "x range"},
                          {window->StabilityYRange, window->StabilityYRange->textField(), "y range"}};
    for (int c = 0; c < 3; ++c) {
        chooseConfiguration(c);
        for (const Spin& spin : spins) {
            for (std::size_t k = 0; k < badTexts().size(); ++k) {
                if (!sweeps(c, k))
                    continue;
                const BadText& bad = badTexts()[k];
                const std::string step =
                    std::string(configurations[c]) + ": " + spin.name + " <- " + bad.label;
                const int textEvents = window->calls("checkInitBeam");
                act(step, [&] { typing.type(spin.control, bad.text); });
                EXPECT_GT(window->calls("checkInitBeam"), textEvents)
                    << step << ": typing raised no text event";
                expectSound(step);

                act(step + ", Enter", [&] { typing.pressEnter(spin.control); });
                expectSound(step + ", Enter");
                // A text that is no width leaves the width before it (10),
                // and Enter puts its text back; 10 000 characters of 0.555...
                // are a width.
                const double range = spin.range->GetValue();
                EXPECT_TRUE(range == 10 || (bad.cellTakes && range == bad.stored)) << step << " " << range;
                EXPECT_EQ(spin.control->GetValue(), wx(numbertext::formatShortest(range))) << step;

                if (c != 2) {
                    act(step + ", generating", [&] { pressGenerate(); });
                    Stability* map = MainWindowTestAccess::StabilityDiagram(*window);
                    ASSERT_NE(map, nullptr) << step;
                    for (double f : {0.0, 1.0}) {
                        EXPECT_TRUE(std::isfinite(map->getXValue(f))) << step;
                        EXPECT_TRUE(std::isfinite(map->getYValue(f))) << step;
                    }
                    expectSound(step + ", generated");
                }

                act(step + ", restoring", [&] {
                    typing.type(spin.control, "10");
                    typing.pressEnter(spin.control);
                });
                expectSound(step + ", restored");
                EXPECT_EQ(spin.range->GetValue(), 10) << step;
            }
            expectAnswerAfterPendingEvents(std::string(configurations[c]) + ": " + spin.name);
        }
        expectPathAsBuilt(configurations[c]);
    }
}

// A parameter that became not-a-number or infinite, swept or not, must not
// upset generating the diagram, clicking into it or refreshing the plots.
TEST_F(BadInputSweep, TheDiagramCopesWithNonFiniteParameters)
{
    struct Target {
        int element;
        int row;
    };
    // The swept distance, and a parameter the sweep leaves alone.
    const Target targets[] = {{1, 0}, {4, 2}};
    for (int c = 0; c < 2; ++c) {
        for (const Target& target : targets) {
            MatrixGenerator* element = path().getElement(static_cast<unsigned int>(target.element));
            for (std::size_t k = 0; k < badTexts().size(); ++k) {
                if (!sweeps(c, k, 2))
                    continue;
                const BadText& bad = badTexts()[k];
                const std::string step = std::string(configurations[c]) + ": " + element->getName()
                                         + " -> " + element->getParameterName(target.row) + " <- "
                                         + bad.label;
                chooseConfiguration(c);
                typeIntoCell(target.element, target.row, bad.text, step);
                bool picked = true;
                act(step + ", picking the axes", [&] {
                    if (!window->StabilityXChoice->GetStringSelection().IsSameAs("d1 -> d"))
                        picked = pickX("d1 -> d");
                    if (picked && !window->StabilityYChoice->GetStringSelection().IsSameAs("M2 -> ROC"))
                        picked = pickY("M2 -> ROC");
                });
                ASSERT_TRUE(picked) << step;

                act(step + ", generating", [&] { pressGenerate(); });
                ASSERT_NE(MainWindowTestAccess::StabilityDiagram(*window), nullptr) << step;
                expectSound(step + ", generated");

                const std::optional<diagram::Layout> frame =
                    MainWindowTestAccess::stabilityView(*window).plotLayout();
                ASSERT_TRUE(frame.has_value()) << step;
                const int left = frame->x0 - 1, top = frame->y0 - 1;
                // Clicks keep the map, so one map serves all three: the
                // frame's corners and its middle.
                for (const wxPoint& at : {wxPoint(left, top),
                                          wxPoint((left + frame->x1) / 2, (top + frame->y1) / 2),
                                          wxPoint(frame->x1, frame->y1)}) {
                    act(step + ", clicked", [&] { click(at.x, at.y); });
                    expectSound(step + ", clicked");
                    EXPECT_NE(MainWindowTestAccess::StabilityDiagram(*window), nullptr) << step;
                }

                bool chosen = false;
                act(step + ", Refresh Plots", [&] { chosen = guitest::chooseMenuItem(window, 520); });
                EXPECT_TRUE(chosen) << step;
                expectSound(step + ", Refresh Plots");
                expectAnswerAfterPendingEvents(step + ", Refresh Plots");

                // Back to the path as built, typed as the user would: the
                // clicks moved the swept parameters on purpose.
                for (const Target& t : {target, Target{1, 0}, Target{6, 0}})
                    typeIntoCell(t.element, t.row, originalText(t.element, t.row),
                                 step + ", restored", false);
                expectPathAsBuilt(step);
            }
        }
    }
}

}  // namespace
