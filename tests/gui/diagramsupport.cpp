/*
 * Builds a beam path directly in the window's model, plays user actions by setting a control and
 * sending it the matching event, and reads back what was drawn or listed. The two steps are needed
 * because setting a selection or check mark from code raises no event in wxWidgets. add() and
 * buildCavity() touch only the path, so refresh() has to follow before the controls are used.
 */
#include "tests/gui/diagramsupport.h"

#include "tests/gui/harness.h"
#include "tests/gui/mainwindowtestaccess.h"
#include "lib/optics/elementcatalogue.h"

BeamPath& DiagramFixture::path()
{
    return *MainWindowTestAccess::Path(*window);
}

MatrixGenerator* DiagramFixture::add(MatrixGenerator::type kind, const std::string& name,
                                     const std::vector<std::pair<std::string, double>>& values)
{
    // release() keeps the element alive beyond this statement, since the path and the caller go on
    // using the raw pointer.
    MatrixGenerator* element = ElementCatalogue::create(kind).release();
    element->setName(name);
    for (const auto& value : values) {
        double* parameter = element->getParameter(value.first);
        // EXPECT rather than ASSERT, which cannot be used in a function returning a value. An
        // unknown name fails the test, yet the element is still added with its other values.
        EXPECT_NE(parameter, nullptr) << name << " has no parameter " << value.first;
        if (parameter)
            *parameter = value.second;
    }
    path() << element;
    return element;
}

// With a length of 100 and a radius of 200 the stability product is 1 * (1 - 100/200) = 0.5, well
// between the limits 0 and 1.
void DiagramFixture::buildCavity()
{
    path().setConfiguration(BeamPath::cavity);
    add(MatrixGenerator::flatEndMirror, "M1");
    add(MatrixGenerator::propagation, "d1", {{"d", 100}});
    add(MatrixGenerator::curvedEndMirror, "M2", {{"ROC", 200}});
}

void DiagramFixture::refresh()
{
    // The list is brought up to date first, so handlers run by the event below find the new
    // elements in it.
    MainWindowTestAccess::refreshElementList(*window);
    window->ConfigurationChoice->SetSelection(0);
    guitest::sendCommand(window->ConfigurationChoice, wxEVT_RADIOBOX, 0, "Linear");
}

void DiagramFixture::selectElement(int i)
{
    window->elementList->SetSelection(i);
    guitest::sendCommand(window->elementList, wxEVT_LISTBOX, i,
                         window->elementList->GetString(static_cast<unsigned int>(i)));
}

bool DiagramFixture::pick(wxChoice* choice, const wxString& text)
{
    // The search is case-sensitive, so entries such as "d1" and "D1" stay distinct.
    const int i = choice->FindString(text, true);
    if (i == wxNOT_FOUND)
        return false;
    choice->SetSelection(i);
    return guitest::sendCommand(choice, wxEVT_CHOICE, i, text);
}

bool DiagramFixture::pickX(const wxString& text)
{
    return pick(window->StabilityXChoice, text);
}

bool DiagramFixture::pickY(const wxString& text)
{
    return pick(window->StabilityYChoice, text);
}

void DiagramFixture::choose(int id, bool on)
{
    // The check mark is set before the event goes out, so a handler sees the same state in the
    // menu and in the event. The id must belong to a checkable item of the menu bar.
    window->GetMenuBar()->Check(id, on);
    wxCommandEvent event(wxEVT_MENU, id);
    event.SetEventObject(window->GetMenuBar()->FindItem(id)->GetMenu());
    event.SetInt(on ? 1 : 0);
    window->GetEventHandler()->ProcessEvent(event);
}

void DiagramFixture::pressGenerate()
{
    guitest::sendCommand(window->generateStabilityButton, wxEVT_BUTTON);
    // A timeout is recorded as a failure, but the calling test carries on.
    EXPECT_TRUE(waitForMap());
}

bool DiagramFixture::waitForMap()
{
    return guitest::waitFor([this] { return !MainWindowTestAccess::computingMap(*window); });
}

void DiagramFixture::click(int x, int y)
{
    wxMouseEvent event(wxEVT_LEFT_DOWN);
    event.m_x = x;
    event.m_y = y;
    event.SetEventObject(window->stabilityDiagramPanel);
    event.SetId(window->stabilityDiagramPanel->GetId());
    // Goes straight to the panel's handlers, so the real pointer neither moves nor matters.
    window->stabilityDiagramPanel->GetEventHandler()->ProcessEvent(event);
}

std::vector<std::string> DiagramFixture::items(wxChoice* choice)
{
    std::vector<std::string> result;
    for (unsigned int i = 0; i < choice->GetCount(); ++i)
        result.push_back(choice->GetString(i).utf8_string());
    return result;
}

std::vector<std::string> DiagramFixture::diagramTexts()
{
    std::vector<std::string> result;
    for (const auto& text : MainWindowTestAccess::stabilityDiagramTexts(*window))
        result.push_back(text.first.utf8_string());
    return result;
}

bool DiagramFixture::diagramShows(const std::string& text)
{
    return diagramTextAt(text) != wxPoint(-1, -1);
}

wxPoint DiagramFixture::diagramTextAt(const std::string& text)
{
    // Compares whole texts: "42" does not find "420 mm".
    for (const auto& drawn : MainWindowTestAccess::stabilityDiagramTexts(*window))
        if (drawn.first.utf8_string() == text)
            return drawn.second;
    return wxPoint(-1, -1);
}

std::vector<std::string> DiagramFixture::tableValues()
{
    std::vector<std::string> result;
    for (int row = 0; row < window->elementDataTable->GetNumberRows(); ++row)
        result.push_back(window->elementDataTable->GetCellValue(row, 1).utf8_string());
    return result;
}
