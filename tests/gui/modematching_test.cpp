// Tools > Mode Matching ...: a search through the window's own controls
// against the closed form of one lens between two waists, a cavity's mode
// taken from the design on screen, the chosen solution opened as a design,
// and every control's bad text ending in a message.
#include "tests/gui/diagramsupport.h"
#include "tests/gui/harness.h"
#include "tests/gui/mainwindowtestaccess.h"

#include "gui/app/MainWindow.h"
#include "gui/dialogs/MatchWindow.h"
#include "gui/app/SetupDocument.h"

#include <gtest/gtest.h>
#include <wx/listctrl.h>
#include <wx/testing.h>

#include <cmath>
#include <string>

namespace {

using Access = MainWindowTestAccess;

class ModeMatchingTest : public DiagramFixture {
protected:
    MatchWindow* match() { return Access::matchWindow(*window); }

    void openMatch()
    {
        ASSERT_TRUE(guitest::chooseMenuItem(window, MainWindow::modeMatchingId));
        ASSERT_NE(match(), nullptr);
    }

    void press(int id)
    {
        wxWindow* button = match()->FindWindow(id);
        ASSERT_NE(button, nullptr);
        guitest::sendCommand(button, wxEVT_BUTTON);
    }

    std::string status() { return match()->status->GetLabel().ToStdString(); }
};

// One lens of focal length f between waists w1 and w2 (target position
// free): d1 = f +- (w1/w2) sqrt(f^2 - f0^2), d2 = f +- (w2/w1) sqrt(f^2 -
// f0^2), f0 = pi w1 w2 / lambda. With w1 = 0.5 mm, w2 = 0.1 mm, f = 200 mm
// at 1.064 um only the + root puts the lens behind the source waist.
TEST_F(ModeMatchingTest, OneLensBetweenTwoWaistsIsTheClosedFormAndOpensAsADesign)
{
    window->WavelengthText->SetValue("1.064");
    openMatch();
    match()->sourceText->SetValue("w0=0.5,z=0");
    match()->targetTyped->SetValue(true);
    match()->targetText->SetValue("w0=0.1");
    match()->lenses->SetValue("200");
    match()->count->SetSelection(0);
    match()->region[0]->SetValue("0..2000");
    press(MatchWindow::searchId);
    ASSERT_TRUE(match()->result()) << status();

    const double w1 = 0.5, w2 = 0.1, f = 200.0, lambda = 1.064e-3;
    const double f0 = M_PI * w1 * w2 / lambda;
    const double root = std::sqrt(f * f - f0 * f0);
    const double d1 = f + w1 / w2 * root, d2 = f + w2 / w1 * root;
    const auto& list = match()->result()->solutions;
    ASSERT_FALSE(list.empty()) << status();
    EXPECT_NEAR(list[0].lenses[0].z, d1, 1e-4 * d1);
    EXPECT_NEAR(list[0].waistZ[0], d1 + d2, 1e-4 * (d1 + d2));
    EXPECT_NEAR(list[0].waistW[0], w2, 1e-6);
    EXPECT_NEAR(list[0].overlap, 1.0, 1e-9);
    // The other root, d1 = f - (w1/w2) sqrt(f^2 - f0^2) < 0, lies outside
    // the region: what else is listed is a lesser maximum on its edge.
    for (std::size_t i = 1; i < list.size(); ++i) {
        EXPECT_LT(list[i].overlap, 0.99);
        EXPECT_GE(list[i].lenses[0].z, 0.0);
    }
    EXPECT_EQ(match()->solutions->GetItemCount(), static_cast<int>(list.size()));

    // The selected solution becomes the design on screen: an open path
    // with the lens where the search put it, unsaved. The typed wavelength
    // was a change of the design on screen: it is not dropped unasked.
    wxTEST_DIALOG(press(MatchWindow::openAsDesignId),
                  wxExpectModal<wxMessageDialog>(wxID_NO).Describe("Save changes to Untitled?"));
    const ::Setup shown = Access::document(*window).snapshot();
    EXPECT_EQ(shown.configuration, BeamPath::open);
    bool lensFound = false;
    for (const ::Setup::Element& e : shown.elements)
        if (e.kind == MatrixGenerator::lens)
            lensFound = e.parameters.at(0).value == f;
    EXPECT_TRUE(lensFound);
    EXPECT_TRUE(Access::document(*window).modified());
}

TEST_F(ModeMatchingTest, TwoLensesIntoTheModeOfTheCavityOnScreen)
{
    buildCavity();
    window->WavelengthText->SetValue("1.064");
    refresh();
    openMatch();
    ASSERT_TRUE(match()->targetFromCavity->IsEnabled());
    match()->targetFromCavity->SetValue(true);
    match()->targetElement->SetStringSelection("M1");
    match()->targetPlace->SetValue("z=400");
    match()->sourceText->SetValue("w0=0.4,z=0");
    match()->lenses->SetValue("50,75,100,150,200,-50,-100");
    match()->count->SetSelection(1);
    match()->region[0]->SetValue("10..190");
    match()->region[1]->SetValue("200..390");
    press(MatchWindow::searchId);
    ASSERT_TRUE(match()->result()) << status();
    ASSERT_FALSE(match()->result()->solutions.empty()) << status();
    const ModeMatch::Solution& best = match()->result()->solutions.front();
    EXPECT_GT(best.overlap, 0.999);
    ASSERT_EQ(best.lenses.size(), 2u);
    EXPECT_GE(best.lenses[1].z - best.lenses[0].z, 10.0);  // the window's smallest spacing
    // The mode on M1 of this cavity: w^2 = (lambda L / pi) sqrt(g2 / (1 - g2)),
    // g2 = 1 - 100/200, a waist on the flat mirror.
    const double w = std::sqrt(1.064e-3 * 100.0 / M_PI);
    EXPECT_NEAR(best.waistW[0], w, 1e-3 * w);
    EXPECT_NEAR(best.waistZ[0], 400.0, 0.5);
}

TEST_F(ModeMatchingTest, BadTextsSayWhichControlAndWhy)
{
    openMatch();
    EXPECT_FALSE(match()->targetFromCavity->IsEnabled()) << "an empty design has no mode";
    EXPECT_FALSE(match()->sourceFromPath->IsEnabled());
    struct Case {
        wxTextCtrl* MatchWindow::*field;
        int index;  // for the regions
        const char* text;
        const char* says;
    } cases[] = {
        {&MatchWindow::sourceText, 0, "w0=abc,z=0", "Source: "},
        {&MatchWindow::sourceText, 0, "w0=0,z=0", "Source: "},
        {&MatchWindow::targetText, 0, "w0=nan", "Target: "},
        {&MatchWindow::lenses, 0, "", "Focal lengths: "},
        {&MatchWindow::lenses, 0, "100,0", "Focal lengths: "},
        {&MatchWindow::spacing, 0, "-1", "Smallest spacing: "},
        {&MatchWindow::spacing, 0, "1,5", "Smallest spacing: "},
        {nullptr, 0, "5..1", "Region of lens 1: "},
        {nullptr, 1, "inf..3", "Region of lens 2: "},
    };
    for (const Case& c : cases) {
        // Every other control as it was set up good.
        match()->sourceText->SetValue("w0=0.5,z=0");
        match()->targetText->SetValue("w0=0.1,z=500");
        match()->lenses->SetValue("100,200");
        match()->spacing->SetValue("10");
        match()->region[0]->SetValue("50..250");
        match()->region[1]->SetValue("250..450");
        match()->count->SetSelection(1);
        (c.field ? match()->*c.field : match()->region[c.index])->SetValue(c.text);
        press(MatchWindow::searchId);
        EXPECT_FALSE(match()->result()) << c.text;
        EXPECT_EQ(status().rfind(c.says, 0), 0u) << c.text << ": " << status();
    }
    // Opening without a solution says what to do.
    press(MatchWindow::openAsDesignId);
    EXPECT_EQ(status(), "Search first, then select a solution to open.");
}

}  // namespace
