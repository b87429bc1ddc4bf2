// "Beam at Elements": the table of the beam at every element against the
// analysis it is made from, its text under a decimal-comma locale, and the
// window that follows the design, copies and saves the table.
#include "tests/gui/diagramsupport.h"
#include "tests/gui/harness.h"
#include "tests/gui/listsupport.h"
#include "tests/gui/mainwindowtestaccess.h"
#include "tests/gui/tempfolder.h"
#include "tests/testsupport.h"

#include "gui/dialogs/BeamTableWindow.h"
#include "gui/app/MainWindow.h"
#include "lib/render/beamtable.h"
#include "lib/analysis/beamanalysis.h"
#include "lib/optics/beampath.h"
#include "lib/optics/matrixgenerator.h"
#include "lib/optics/q.h"

#include <gtest/gtest.h>
#include <wx/clipbrd.h>
#include <wx/dataobj.h>
#include <wx/ffile.h>
#include <wx/filename.h>
#include <wx/testing.h>

#include <clocale>
#include <cmath>
#include <complex>
#include <cstdlib>
#include <functional>
#include <locale.h>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

namespace {

using Access = MainWindowTestAccess;

// Splits without losing empty pieces, so the number of parts is always one more than the number of
// separators, except that an empty text gives no parts. The tests below count cells and lines with
// it.
std::vector<std::string> split(const std::string& text, char separator)
{
    std::vector<std::string> parts;
    std::string part;
    std::istringstream in(text);
    while (std::getline(in, part, separator))
        parts.push_back(part);
    // std::getline reports no last piece when the text ends in a separator: "a\tb\t" yields only a
    // and b. The empty third part is added here, otherwise a row whose last cell is empty would
    // seem one column short.
    if (!text.empty() && text.back() == separator)
        parts.push_back(std::string());
    return parts;
}

// A cell read back in the C locale, whatever the process's locale is.
double cellValue(const std::string& cell)
{
    // Created on the first call and kept for the whole process. strtod_l reads with this locale,
    // so a comma locale set by a test cannot make it stop at the decimal point.
    static const locale_t c = newlocale(LC_ALL_MASK, "C", static_cast<locale_t>(nullptr));
    char* end = nullptr;
    const double value = strtod_l(cell.c_str(), &end, c);
    EXPECT_EQ(*end, '\0') << "not a whole number: " << cell;
    return value;
}

// An open path that focuses a beam with a flat wavefront at its start
// (Re q = 0 exactly) to a waist inside P2.
BeamAnalysis focusedBeam(BeamPath& path)
{
    path.setConfiguration(BeamPath::open);
    testsupport::add(path, MatrixGenerator::propagation, {{"d", 100.0}})->setName("P1");
    // The flat start has a Rayleigh range of 785.398 mm and lies 100 mm before the lens, so the
    // focus is 80 + 80^2 * 20 / (20^2 + 785.398^2) = 80.2 mm behind it, well within the 200 mm of
    // P2.
    testsupport::add(path, MatrixGenerator::lens, {{"f", 80.0}})->setName("L1");
    testsupport::add(path, MatrixGenerator::propagation, {{"d", 200.0}})->setName("P2");
    const Q start(0.001, 0.0, 785.398);  // w = 0.5 mm at 1 um
    // Both planes start from the same q, and 0.001 mm is the wavelength that the expected radii
    // below must use as well.
    return BeamAnalysis::analyse(path, 0.001, start, start);
}

TEST(BeamTable, EveryCellIsTheAnalysisValueOfItsColumn)
{
    BeamPath path;
    const BeamAnalysis analysis = focusedBeam(path);
    const beamtable::Row header = beamtable::header();
    const std::vector<beamtable::Row> rows = beamtable::rows(analysis);
    ASSERT_EQ(rows.size(), analysis.elements.size());

    using Get = std::function<std::optional<double>(const BeamAnalysis::Element&, int)>;
    // Plane wavefronts are written "inf", as the textbook has them.
    auto w = [](const std::optional<Q>& q) -> std::optional<double> {
        // Without a q, or with one whose imaginary part is 0, there is no radius to state; the
        // division below would fail on the latter. The cell must then be empty.
        if (!q || q->Imag() == 0.0)
            return std::nullopt;
        // w^2 = |q|^2 lambda / (pi |Im q|), where std::norm is already the squared magnitude. For
        // the start beam that is 785.398 * 0.001 / pi = 0.25, so w = 0.5 mm.
        return std::sqrt(std::norm(std::complex<double>(q->Real(), q->Imag())) * 0.001
                         / std::fabs(q->Imag()) / 3.14159265358979323846);
    };
    auto R = [](const std::optional<Q>& q) -> std::optional<double> {
        if (!q)
            return std::nullopt;
        // R = |q|^2 / Re q; q = 100 + 785.398i, for example, gives 6268.5 mm. The exact comparison
        // with 0 also catches -0.0, which would otherwise divide to minus infinity.
        return q->Real() == 0.0 ? HUGE_VAL : (q->Real() * q->Real() + q->Imag() * q->Imag()) / q->Real();
    };
    // One waist per element here, so each cell holds one number.
    auto waist = [](const BeamAnalysis::Element& e, int p, double BeamAnalysis::Waist::*field) {
        return e.waists[p].empty() ? std::nullopt : std::optional<double>(e.waists[p][0].*field);
    };
    // The names lack the plane, which the loop appends. Cells are found by heading, so these
    // columns may change places in the table without breaking the loop.
    const std::vector<std::pair<std::string, Get>> columns = {
        {"w in", [&](const auto& e, int p) { return w(e.qIn[p]); }},
        {"R in", [&](const auto& e, int p) { return R(e.qIn[p]); }},
        {"w out", [&](const auto& e, int p) { return w(e.qOut[p]); }},
        {"R out", [&](const auto& e, int p) { return R(e.qOut[p]); }},
        {"waist z", [&](const auto& e, int p) { return waist(e, p, &BeamAnalysis::Waist::z); }},
        {"waist w", [&](const auto& e, int p) { return waist(e, p, &BeamAnalysis::Waist::w); }},
        {"Rayleigh range", [&](const auto& e, int p) { return waist(e, p, &BeamAnalysis::Waist::rayleighRange); }},
    };
    for (std::size_t r = 0; r < rows.size(); ++r) {
        const BeamAnalysis::Element& e = analysis.elements[r];
        SCOPED_TRACE(e.name);
        ASSERT_EQ(rows[r].size(), header.size());
        EXPECT_EQ(rows[r][0], e.name);
        EXPECT_EQ(rows[r][1], e.kind);
        // Compared almost exactly, which works because the positions here are whole millimetres
        // that the cell prints in full.
        EXPECT_DOUBLE_EQ(cellValue(rows[r][2]), e.z);
        for (int p = 0; p < 2; ++p) {
            for (const auto& column : columns) {
                const std::string name = column.first + (p == 0 ? " x (mm)" : " y (mm)");
                SCOPED_TRACE(name);
                std::size_t k = 0;
                while (k < header.size() && header[k] != name)
                    ++k;
                // A heading that was not found leaves k at header.size(); the assertion stops the
                // test before that index is used.
                ASSERT_LT(k, header.size());
                const std::optional<double> expected = column.second(e, p);
                const std::string& cell = rows[r][k];
                if (!expected) {
                    EXPECT_EQ(cell, "");
                } else if (std::isinf(*expected)) {
                    // Infinity needs its own branch, since the difference of two infinities is not
                    // a number and no tolerance would accept it.
                    EXPECT_EQ(cell, "inf") << "a plane wavefront";
                } else {
                    // Cells carry six significant digits, so rounding shifts a value by at most
                    // 5e-6 of itself. For an expected 0 the tolerance is 0 too, and the cell must
                    // read back as exactly 0.
                    EXPECT_NEAR(cellValue(cell), *expected, 1e-5 * std::fabs(*expected));
                }
            }
        }
    }
    // The start has a flat wavefront: a waist on P1's entrance; the focus
    // lies in P2; the lens holds none.
    ASSERT_EQ(analysis.elements[0].waists[0].size(), 1u);
    EXPECT_EQ(analysis.elements[0].waists[0][0].z, 0.0);
    EXPECT_TRUE(analysis.elements[1].waists[0].empty());
    EXPECT_EQ(analysis.elements[2].waists[0].size(), 1u);
    EXPECT_EQ(rows[0][4], "inf");
}

TEST(BeamTable, TheTextKeepsTheDecimalPointUnderACommaLocale)
{
    BeamPath path;
    const BeamAnalysis analysis = focusedBeam(path);
    // Text and summary are made before the locale changes and serve as the reference for the same
    // calls under it.
    const std::string text = beamtable::tsv(analysis);
    const std::vector<std::string> summary = beamtable::summary(analysis);
    listtest::CommaLocale comma;
    if (!comma.active())
        GTEST_SKIP() << "no locale with a decimal comma can be set here";
    EXPECT_EQ(beamtable::tsv(analysis), text);
    EXPECT_EQ(beamtable::summary(analysis), summary);
    EXPECT_EQ(text.find(','), std::string::npos);

    const std::vector<std::string> lines = split(text, '\n');
    ASSERT_EQ(lines.size(), 5u) << "header, three rows, the end of the last line";
    EXPECT_EQ(lines[0].substr(0, 33), "Element\tKind\tz (mm)\tw in x (mm)\tR");
    // Stops before the fifth part, the empty piece after the final newline. Rows with empty cells,
    // such as the lens without a waist, must still have every tab.
    for (std::size_t k = 0; k < 4; ++k)
        EXPECT_EQ(split(lines[k], '\t').size(), beamtable::header().size()) << lines[k];
    EXPECT_EQ(split(lines[2], '\t')[2], "100");
    EXPECT_EQ(beamtable::number(0.5123456789), "0.512346");
    EXPECT_EQ(beamtable::number(1.5e-7), "1.5e-07");
}

class BeamTableWindowTest : public DiagramFixture {
protected:
    // Analyses the path anew on each call, so it describes the design at that moment. A missing
    // wavelength counts as 0.
    std::string expected()
    {
        return beamtable::tsv(BeamAnalysis::analyse(path(), Access::wavelength(*window).value_or(0.0)));
    }
    // Looked up each time rather than stored, as it is null until the menu opens the window and
    // again once that is destroyed.
    BeamTableWindow* table() { return Access::beamTableWindow(*window); }
};

TEST_F(BeamTableWindowTest, FollowsTheDesignAndCopiesAndSavesItsTable)
{
    buildCavity();
    refresh();
    ASSERT_EQ(table(), nullptr);
    ASSERT_TRUE(guitest::chooseMenuItem(window, MainWindow::beamAtElementsId));
    ASSERT_NE(table(), nullptr);
    EXPECT_TRUE(table()->IsShown());
    EXPECT_EQ(table()->text(), expected());
    const std::string before = table()->text();

    *path().getElement(1)->getParameter("d") = 150.0;
    // The parameter was written directly, not through a control, so the update is started by hand.
    Access::testStability(*window);
    EXPECT_NE(table()->text(), before) << "the window follows the change";
    EXPECT_EQ(table()->text(), expected());

    wxButton* copy = dynamic_cast<wxButton*>(table()->FindWindow(BeamTableWindow::copyId));
    ASSERT_NE(copy, nullptr);
    guitest::sendCommand(copy, wxEVT_BUTTON);
    {
        // The locker holds the clipboard open until the end of this block; it comes after the
        // copy, which needs the clipboard itself.
        wxClipboardLocker clipboard;
        ASSERT_TRUE(!!clipboard);
        wxTextDataObject data;
        ASSERT_TRUE(wxTheClipboard->GetData(data));
        EXPECT_EQ(std::string(data.GetText().utf8_str().data()), expected());
    }

    const TempFolder folder("quon-beamtable");
    const wxString file = folder.file("beam.tsv");
    {
        // The file already has content, so the comparison below also shows that saving replaces it
        // instead of appending. The block closes the file before the save.
        wxFFile old(file, "w");
        old.Write("old table\n");
    }
    wxButton* save = dynamic_cast<wxButton*>(table()->FindWindow(BeamTableWindow::saveId));
    ASSERT_NE(save, nullptr);
    // The hook answers the modal file dialog with this path; otherwise the click would wait for a
    // user.
    wxTEST_DIALOG(guitest::sendCommand(save, wxEVT_BUTTON), wxExpectModal<wxFileDialog>(file));
    wxString saved;
    ASSERT_TRUE(wxFFile(file).ReadAll(&saved));
    EXPECT_EQ(std::string(saved.utf8_str().data()), expected());

    // A folder that does not exist: reported, nothing written.
    wxString reason;
    EXPECT_FALSE(table()->saveTo(folder.file("missing/beam.tsv"), reason));
    EXPECT_FALSE(reason.empty());

    // Closed, it comes back from the menu.
    guitest::destroyAndWait(table());
    ASSERT_EQ(table(), nullptr);
    ASSERT_TRUE(guitest::chooseMenuItem(window, MainWindow::beamAtElementsId));
    ASSERT_NE(table(), nullptr);
    EXPECT_EQ(table()->text(), expected());
}

}  // namespace
