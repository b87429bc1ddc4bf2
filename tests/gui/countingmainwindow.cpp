/*
 * Tallies the window's event handlers by name and passes the same event on to MainWindow while
 * forwardToBase is true. All tallies share one map: the overrides raise them through count(), the
 * query methods read them, and resetCalls() empties it, so a test resets, sends its events and
 * then compares. The keys are string literals with no tie to the method names, so renaming a
 * handler means changing its literal and the tests that ask for it.
 */
#include "tests/gui/countingmainwindow.h"

CountingMainWindow::CountingMainWindow()
    : MainWindow(nullptr, wxID_ANY, wxEmptyString)
{
}

std::map<std::string, int> CountingMainWindow::handlerCalls() const
{
    // Erasing from a copy keeps the paint tally for paintCalls(). A handler that has not run has
    // no entry, rather than a zero: two addElement events and one paint give just addElement = 2.
    std::map<std::string, int> result = counts;
    result.erase("rePaint");
    return result;
}

int CountingMainWindow::calls(const std::string& handler) const
{
    // find() instead of operator[], which would not compile in a const method and would insert
    // zero entries that then show up in handlerCalls(). A misspelt name also yields 0.
    const auto found = counts.find(handler);
    return found == counts.end() ? 0 : found->second;
}

int CountingMainWindow::paintCalls() const
{
    return calls("rePaint");
}

void CountingMainWindow::resetCalls()
{
    counts.clear();
}

void CountingMainWindow::count(const char* handler)
{
    // The first call creates the entry at 0 and raises it to 1.
    ++counts[handler];
}

void CountingMainWindow::addElement(wxCommandEvent& event)
{
    // Counting comes first, here and in the other overrides, so the tally stands even while the
    // base handler is still running, for instance in a modal dialog.
    count("addElement");
    if (forwardToBase) {
        // The MainWindow:: qualifier bypasses virtual dispatch; without it the override would call
        // itself endlessly.
        MainWindow::addElement(event);
    }
}

void CountingMainWindow::removeElement(wxCommandEvent& event)
{
    count("removeElement");
    if (forwardToBase) {
        MainWindow::removeElement(event);
    }
}

void CountingMainWindow::elementSelected(wxCommandEvent& event)
{
    count("elementSelected");
    if (forwardToBase) {
        MainWindow::elementSelected(event);
    }
}

void CountingMainWindow::elementDataChanged(wxGridEvent& event)
{
    count("elementDataChanged");
    if (forwardToBase) {
        MainWindow::elementDataChanged(event);
    }
}

void CountingMainWindow::configurationChanged(wxCommandEvent& event)
{
    count("configurationChanged");
    if (forwardToBase) {
        MainWindow::configurationChanged(event);
    }
}

void CountingMainWindow::stabilityAxisSelected(wxCommandEvent& event)
{
    count("stabilityAxisSelected");
    if (forwardToBase) {
        MainWindow::stabilityAxisSelected(event);
    }
}

void CountingMainWindow::generateStabilityDiagram(wxCommandEvent& event)
{
    count("generateStabilityDiagram");
    if (forwardToBase) {
        MainWindow::generateStabilityDiagram(event);
    }
}

void CountingMainWindow::saveImage(wxCommandEvent& event)
{
    count("saveImage");
    if (forwardToBase) {
        MainWindow::saveImage(event);
    }
}

void CountingMainWindow::saveData(wxCommandEvent& event)
{
    count("saveData");
    if (forwardToBase) {
        MainWindow::saveData(event);
    }
}

void CountingMainWindow::exitProgram(wxCommandEvent& event)
{
    count("exitProgram");
    if (forwardToBase) {
        MainWindow::exitProgram(event);
    }
}

void CountingMainWindow::refreshPlots(wxCommandEvent& event)
{
    count("refreshPlots");
    if (forwardToBase) {
        MainWindow::refreshPlots(event);
    }
}

void CountingMainWindow::preferences(wxCommandEvent& event)
{
    count("preferences");
    if (forwardToBase) {
        MainWindow::preferences(event);
    }
}

void CountingMainWindow::manual(wxCommandEvent& event)
{
    count("manual");
    if (forwardToBase) {
        MainWindow::manual(event);
    }
}

void CountingMainWindow::about(wxCommandEvent& event)
{
    count("about");
    if (forwardToBase) {
        MainWindow::about(event);
    }
}

void CountingMainWindow::writeBpath(wxCommandEvent& event)
{
    count("writeBpath");
    if (forwardToBase) {
        MainWindow::writeBpath(event);
    }
}

void CountingMainWindow::saveSetup(wxCommandEvent& event)
{
    count("saveSetup");
    if (forwardToBase) {
        MainWindow::saveSetup(event);
    }
}

void CountingMainWindow::whatIsThis(wxCommandEvent& event)
{
    count("whatIsThis");
    if (forwardToBase) {
        MainWindow::whatIsThis(event);
    }
}

void CountingMainWindow::checkWavelength(wxCommandEvent& event)
{
    count("checkWavelength");
    if (forwardToBase) {
        MainWindow::checkWavelength(event);
    }
}

void CountingMainWindow::elementUp(wxCommandEvent& event)
{
    count("elementUp");
    if (forwardToBase) {
        MainWindow::elementUp(event);
    }
}

void CountingMainWindow::elementDown(wxCommandEvent& event)
{
    count("elementDown");
    if (forwardToBase) {
        MainWindow::elementDown(event);
    }
}

void CountingMainWindow::checkInitBeam(wxCommandEvent& event)
{
    count("checkInitBeam");
    if (forwardToBase) {
        MainWindow::checkInitBeam(event);
    }
}

void CountingMainWindow::rePaint(wxPaintEvent& event)
{
    count("rePaint");
    if (forwardToBase) {
        MainWindow::rePaint(event);
    } else {
        // An event that is not skipped counts as handled. With the base handler switched off,
        // Skip() lets default processing deal with the paint request, which some platforms would
        // otherwise keep repeating.
        event.Skip();
    }
}

void CountingMainWindow::windowClicked(wxMouseEvent& event)
{
    count("windowClicked");
    if (forwardToBase) {
        MainWindow::windowClicked(event);
    }
}
