// The window's layout holds still while the user works in it: a value edit
// moved the plot and the list by about 23 px, so that the next click hit
// the neighbouring element, and a design opened after a long one showed
// its list scrolled half away.
#include "gui/app/ExampleShelf.h"
#include "tests/gui/harness.h"
#include "tests/gui/listsupport.h"
#include "tests/gui/mainwindowfixture.h"

#include <gtest/gtest.h>
#include <wx/filename.h>
#include <wx/grid.h>

#include <string>
#include <vector>

namespace {

wxString example(const char* name)
{
    return wxFileName(ExampleShelf::folder(), name).GetFullPath();
}

std::vector<wxRect> placesOf(CountingMainWindow& w)
{
    std::vector<wxRect> places;
    for (wxWindow* c : std::vector<wxWindow*>{w.beamPlotPanel, w.elementList, w.elementDataTable,
                                              w.stabilityDiagramPanel, w.StabilityXChoice,
                                              w.StabilityYChoice, w.AddButton, w.textSystemMatrixAX})
        places.push_back(c->GetRect());
    return places;
}

TEST_F(MainWindowFixture, EditsAndSelectionsLeaveEveryPanelWhereItWas)
{
    CountingMainWindow& w = *window;
    ASSERT_TRUE(w.openFile(example("z-cavity.quon")));
    guitest::processPending();
    const std::vector<wxRect> before = placesOf(w);
    struct Step {
        const char* what;
        int element;
        const char* value;  // into the first Value cell; null: only select
    };
    const Step steps[] = {
        {"select", 1, nullptr},          {"edit a length", 1, "51.5"},
        {"select an angle", 2, nullptr}, {"edit to unstable", 1, "5000"},
        {"back to stable", 1, "50"},     {"select the last", -1, nullptr},
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(s.what);
        const int element = s.element >= 0 ? s.element
                                           : static_cast<int>(w.elementList->GetCount()) - 1;
        listtest::select(w, element);
        if (s.value)
            listtest::editValueCell(w, 0, s.value);
        guitest::processPending();
        EXPECT_EQ(placesOf(w), before);
    }
}

TEST_F(MainWindowFixture, TheListOpensADesignAtTheTopAndKeepsTheSelectionInView)
{
    CountingMainWindow& w = *window;
    // A path longer than the list shows.
    for (int k = 0; k < 30; ++k)
        listtest::addElement(w, k % 2 ? MatrixGenerator::propagation : MatrixGenerator::lens,
                             listtest::atEnd);
    const int last = static_cast<int>(w.elementList->GetCount()) - 1;
    listtest::select(w, last);
    w.elementList->EnsureVisible(last);
    guitest::processPending();
    ASSERT_GT(w.elementList->GetTopItem(), 0);

    // Moved up, the selected element stays in view.
    guitest::sendCommand(w.UpButton, wxEVT_BUTTON);
    guitest::processPending();
    EXPECT_EQ(w.elementList->GetSelection(), last - 1);
    EXPECT_TRUE(guitest::waitFor([&] { return w.elementList->GetTopItem() > 0; }, 1000));

    wxTEST_DIALOG(w.openFile(example("z-cavity.quon")),
                  wxExpectModal<wxMessageDialog>(wxID_NO).Optional());
    EXPECT_TRUE(guitest::waitFor([&] { return w.elementList->GetTopItem() == 0; }, 1000));
}

}  // namespace
