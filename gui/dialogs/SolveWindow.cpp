/*
 * Lets the user state a design problem as variables and targets, searches for solutions and shows
 * the selected one on the design before it is applied. Variables and targets are kept as text
 * lines, checked by SolveProblem when added and parsed again by problem() for each search. The
 * design is reached only through `calls`. `original` is the design without the preview and `shown`
 * the design as previewed, empty when there is none; solve(), apply() and closing() begin with
 * endPreview(), so that a preview is neither searched from nor left behind.
 */
#include "gui/dialogs/SolveWindow.h"

#include "lib/design/designcommand.h"
#include "lib/optics/elementcatalogue.h"
#include "lib/io/numbertext.h"

#include <wx/progdlg.h>

#include <chrono>
#include <memory>

namespace {

// These words go unchanged into the line that parseTarget() reads, so an entry must be one it
// accepts.
const char* const quantities[] = {"w", "wx", "wy", "waist", "waist_x", "waist_y", "round",
                                  "length", "gouy_x", "gouy_y"};
const char* const wholeDesign = "(design)";
// Stands among the parameter names but is not one: the handlers compare with it to build a "move"
// line or to refuse a tie.
const char* const position = "position (move)";

std::string utf8(const wxString& text)
{
    const wxScopedCharBuffer buffer = text.utf8_str();
    return std::string(buffer.data(), buffer.length());
}

wxString fromUtf8(const std::string& text)
{
    return wxString::FromUTF8(text.c_str());
}

// A typed bound or value: the whole text a number, with a point.
bool typedNumber(const wxTextCtrl* field, std::string& text)
{
    // The parsed value serves as a check only; the text itself goes on into the line, with the
    // digits as typed.
    double value = 0.0;
    text = utf8(field->GetValue());
    return numbertext::parseWholeNumber(text, value);
}

bool movable(const Setup& s, std::size_t i)
{
    // The two index tests come first and keep the neighbours within the list. The first and last
    // elements never qualify; of three elements only the middle one can.
    return i > 0 && i + 1 < s.elements.size() && s.elements[i - 1].kind == MatrixGenerator::propagation
           && s.elements[i + 1].kind == MatrixGenerator::propagation;
}

} // namespace

void SolveWindow::open(wxWindow* owner, wxWeakRef<SolveWindow>& window, Calls calls)
{
    // The weak reference turns null once the window is destroyed, so the next call makes a new
    // one. A window still open gets its element lists refreshed and keeps the calls it was made
    // with.
    if (!window)
        window = new SolveWindow(owner, std::move(calls));
    else
        window->fillElements();
    window->Show();
    window->Raise();
}

SolveWindow::SolveWindow(wxWindow* owner, Calls c)
    : wxFrame(owner, wxID_ANY, "Solve", wxDefaultPosition, wxDefaultSize,
              wxDEFAULT_FRAME_STYLE | wxFRAME_FLOAT_ON_PARENT),
      calls(std::move(c))
{
    wxPanel* panel = new wxPanel(this);
    auto label = [panel](const char* text) { return new wxStaticText(panel, wxID_ANY, text); };

    variableElement = new wxChoice(panel, wxID_ANY);
    variableParameter = new wxChoice(panel, wxID_ANY);
    variableLow = new wxTextCtrl(panel, wxID_ANY, wxEmptyString, wxDefaultPosition, wxSize(80, -1));
    variableHigh = new wxTextCtrl(panel, wxID_ANY, wxEmptyString, wxDefaultPosition, wxSize(80, -1));
    variables = new wxListBox(panel, wxID_ANY, wxDefaultPosition, wxSize(-1, 80));
    targetElement = new wxChoice(panel, wxID_ANY);
    targetQuantity = new wxChoice(panel, wxID_ANY);
    for (const char* q : quantities)
        targetQuantity->Append(q);
    targetQuantity->SetSelection(0);
    targetValue = new wxTextCtrl(panel, wxID_ANY, wxEmptyString, wxDefaultPosition, wxSize(80, -1));
    targetTolerance = new wxTextCtrl(panel, wxID_ANY, wxEmptyString, wxDefaultPosition, wxSize(80, -1));
    targets = new wxListBox(panel, wxID_ANY, wxDefaultPosition, wxSize(-1, 80));
    margin = new wxTextCtrl(panel, wxID_ANY, wxEmptyString, wxDefaultPosition, wxSize(60, -1));
    seed = new wxTextCtrl(panel, wxID_ANY, "0", wxDefaultPosition, wxSize(60, -1));
    solutions = new wxListCtrl(panel, wxID_ANY, wxDefaultPosition, wxSize(-1, 110),
                               wxLC_REPORT | wxLC_SINGLE_SEL);
    // solve() fills these columns by number, 0 to 3, so their order must match it.
    solutions->AppendColumn("Solution");
    solutions->AppendColumn("Residual");
    solutions->AppendColumn("Converged");
    solutions->AppendColumn("Values", wxLIST_FORMAT_LEFT, 360);
    details = new wxTextCtrl(panel, wxID_ANY, wxEmptyString, wxDefaultPosition, wxSize(-1, 110),
                             wxTE_MULTILINE | wxTE_READONLY);
    status = new wxStaticText(panel, wxID_ANY, wxEmptyString);

    wxBoxSizer* variableRow = new wxBoxSizer(wxHORIZONTAL);
    variableRow->Add(variableElement, 0, wxRIGHT, 4);
    variableRow->Add(variableParameter, 0, wxRIGHT, 4);
    variableRow->Add(label("from"), 0, wxALIGN_CENTER_VERTICAL | wxRIGHT, 4);
    variableRow->Add(variableLow, 0, wxRIGHT, 4);
    variableRow->Add(label("to"), 0, wxALIGN_CENTER_VERTICAL | wxRIGHT, 4);
    variableRow->Add(variableHigh, 0, wxRIGHT, 4);
    variableRow->Add(new wxButton(panel, addVariableId, "Add"), 0, wxRIGHT, 4);
    variableRow->Add(new wxButton(panel, tieVariableId, "Tie to Selected"), 0, wxRIGHT, 4);
    variableRow->Add(new wxButton(panel, removeVariableId, "Remove"), 0, 0, 0);

    wxBoxSizer* targetRow = new wxBoxSizer(wxHORIZONTAL);
    targetRow->Add(targetElement, 0, wxRIGHT, 4);
    targetRow->Add(targetQuantity, 0, wxRIGHT, 4);
    targetRow->Add(label("="), 0, wxALIGN_CENTER_VERTICAL | wxRIGHT, 4);
    targetRow->Add(targetValue, 0, wxRIGHT, 4);
    targetRow->Add(label("+-"), 0, wxALIGN_CENTER_VERTICAL | wxRIGHT, 4);
    targetRow->Add(targetTolerance, 0, wxRIGHT, 4);
    targetRow->Add(new wxButton(panel, addTargetId, "Add"), 0, wxRIGHT, 4);
    targetRow->Add(new wxButton(panel, removeTargetId, "Remove"), 0, 0, 0);

    wxBoxSizer* solveRow = new wxBoxSizer(wxHORIZONTAL);
    solveRow->Add(label("Margin:"), 0, wxALIGN_CENTER_VERTICAL | wxRIGHT, 4);
    solveRow->Add(margin, 0, wxRIGHT, 8);
    solveRow->Add(label("Seed:"), 0, wxALIGN_CENTER_VERTICAL | wxRIGHT, 4);
    solveRow->Add(seed, 0, wxRIGHT, 8);
    solveRow->Add(new wxButton(panel, solveId, "Solve"), 0, wxRIGHT, 4);
    solveRow->Add(new wxButton(panel, applyId, "Apply"), 0, 0, 0);

    wxBoxSizer* column = new wxBoxSizer(wxVERTICAL);
    column->Add(label("Variables (a tie moves its parameters together; a position moves a thin element "
                      "between its two propagations):"), 0, wxLEFT | wxRIGHT | wxTOP, 6);
    column->Add(variableRow, 0, wxALL, 6);
    column->Add(variables, 0, wxEXPAND | wxLEFT | wxRIGHT, 6);
    column->Add(label("Targets (radii in mm, phases in degrees):"), 0, wxLEFT | wxRIGHT | wxTOP, 6);
    column->Add(targetRow, 0, wxALL, 6);
    column->Add(targets, 0, wxEXPAND | wxLEFT | wxRIGHT, 6);
    column->Add(solveRow, 0, wxALL, 6);
    column->Add(status, 0, wxEXPAND | wxLEFT | wxRIGHT, 6);
    column->Add(solutions, 1, wxEXPAND | wxALL, 6);
    column->Add(details, 1, wxEXPAND | wxLEFT | wxRIGHT | wxBOTTOM, 6);
    panel->SetSizer(column);
    column->SetSizeHints(this);

    variableElement->Bind(wxEVT_CHOICE, &SolveWindow::elementChosen, this);
    // The buttons are children of the panel; their command events travel up to the frame, where
    // the ids tell them apart.
    Bind(wxEVT_BUTTON, &SolveWindow::addVariable, this, addVariableId);
    Bind(wxEVT_BUTTON, &SolveWindow::tieVariable, this, tieVariableId);
    Bind(wxEVT_BUTTON, &SolveWindow::removeVariable, this, removeVariableId);
    Bind(wxEVT_BUTTON, &SolveWindow::addTarget, this, addTargetId);
    Bind(wxEVT_BUTTON, &SolveWindow::removeTarget, this, removeTargetId);
    Bind(wxEVT_BUTTON, &SolveWindow::solve, this, solveId);
    Bind(wxEVT_BUTTON, &SolveWindow::apply, this, applyId);
    solutions->Bind(wxEVT_LIST_ITEM_SELECTED, &SolveWindow::solutionSelected, this);
    Bind(wxEVT_CLOSE_WINDOW, &SolveWindow::closing, this);
    // Comes last because it needs the choices and `calls` in place.
    fillElements();
}

SolveWindow::~SolveWindow() = default;

void SolveWindow::fillElements()
{
    // A copy, so the names given to unnamed elements here serve the lists and are not written to
    // the design.
    Setup design = calls.design();
    design.nameUnnamed();
    // The selections are remembered by name, since an element's index may have changed with the
    // design. A name that is gone falls back to the first element.
    const wxString chosen = variableElement->GetStringSelection();
    const wxString chosenTarget = targetElement->GetStringSelection();
    variableElement->Clear();
    targetElement->Clear();
    // Takes entry 0, so in this list an element stands one place later than in the design; in
    // variableElement the two indices agree.
    targetElement->Append(wholeDesign);
    for (const Setup::Element& e : design.elements) {
        variableElement->Append(fromUtf8(e.name));
        targetElement->Append(fromUtf8(e.name));
    }
    if (!chosen.empty())
        variableElement->SetStringSelection(chosen);
    if (variableElement->GetSelection() == wxNOT_FOUND && variableElement->GetCount() > 0)
        variableElement->SetSelection(0);
    if (!chosenTarget.empty())
        targetElement->SetStringSelection(chosenTarget);
    // Prefers the first element; "(design)" is selected only when there are no elements.
    if (targetElement->GetSelection() == wxNOT_FOUND)
        targetElement->SetSelection(targetElement->GetCount() > 1 ? 1 : 0);
    // Clearing the list has also made the parameters stale. The handler does not look at its
    // event, so an empty one will do.
    wxCommandEvent none;
    elementChosen(none);
}

void SolveWindow::elementChosen(wxCommandEvent& /*event*/)
{
    Setup design = calls.design();
    const int i = variableElement->GetSelection();
    variableParameter->Clear();
    // The list may be older than the design, which can have become shorter since; the index is
    // tested before it is used.
    if (i < 0 || static_cast<std::size_t>(i) >= design.elements.size())
        return;
    // A throwaway element of the same kind, made just to ask for its parameter names. If none is
    // made, the loop does not run.
    std::unique_ptr<MatrixGenerator> made = ElementCatalogue::create(design.elements[i].kind);
    for (int k = 0; made; ++k) {
        const std::string name = made->getParameterName(k);
        // The first empty name marks the end of the parameters.
        if (name.empty())
            break;
        variableParameter->Append(fromUtf8(name));
    }
    if (movable(design, static_cast<std::size_t>(i)))
        variableParameter->Append(position);
    if (variableParameter->GetCount() > 0)
        variableParameter->SetSelection(0);
}

void SolveWindow::showStatus(const wxString& text)
{
    status->SetLabel(text);
    status->GetParent()->Layout();
}

// Turns the input into one line of text and keeps it only if it parses on the present design. An
// element L1 with parameter f from 50 to 150 gives "L1:f=50..150"; its position from 10 to 20
// gives "move L1=10..20".
void SolveWindow::addVariable(wxCommandEvent& /*event*/)
{
    std::string lo, hi;
    if (!typedNumber(variableLow, lo) || !typedNumber(variableHigh, hi)) {
        showStatus("The bounds must be numbers.");
        return;
    }
    const std::string element = utf8(variableElement->GetStringSelection());
    const std::string parameter = utf8(variableParameter->GetStringSelection());
    const bool move = parameter == position;
    const std::string line = (move ? "move " + element : element + ":" + parameter) + "=" + lo + ".." + hi;
    const Setup design = calls.design();
    std::string why;
    // parseMove() takes the line without its "move " prefix, which is five characters long.
    const bool fits = move ? SolveProblem::parseMove(design, line.substr(5), &why).has_value()
                           : SolveProblem::parseVariable(design, line, &why).has_value();
    if (!fits) {
        showStatus(fromUtf8(why));
        return;
    }
    // variableLines and the list box grow, change and shrink together: a row of the box is the
    // index of its line.
    variableLines.push_back(line);
    variables->Append(fromUtf8(line));
    showStatus(wxEmptyString);
}

void SolveWindow::tieVariable(wxCommandEvent& /*event*/)
{
    const int selected = variables->GetSelection();
    const std::string parameter = utf8(variableParameter->GetStringSelection());
    // A move can neither be tied nor be tied to. The test for no selection comes first, as the
    // index would be invalid otherwise.
    if (selected == wxNOT_FOUND || parameter == position
        || variableLines[static_cast<std::size_t>(selected)].rfind("move ", 0) == 0) {
        showStatus("Select a parameter variable in the list, then a parameter to tie to it.");
        return;
    }
    std::string& line = variableLines[static_cast<std::size_t>(selected)];
    // The last '=' is the one before the bounds. The new parameter goes in just ahead of it:
    // "L1:f=50..150" tied with L2:f becomes "L1:f,L2:f=50..150", so both share the bounds of the
    // first.
    const std::size_t equals = line.rfind('=');
    const std::string tied = line.substr(0, equals) + ","
                             + utf8(variableElement->GetStringSelection()) + ":" + parameter
                             + line.substr(equals);
    std::string why;
    // Checked as a whole before the stored line is replaced; a refused tie leaves the variable as
    // it was.
    if (!SolveProblem::parseVariable(calls.design(), tied, &why)) {
        showStatus(fromUtf8(why));
        return;
    }
    line = tied;
    variables->SetString(static_cast<unsigned>(selected), fromUtf8(line));
    showStatus(wxEmptyString);
}

void SolveWindow::removeVariable(wxCommandEvent& /*event*/)
{
    const int selected = variables->GetSelection();
    if (selected == wxNOT_FOUND)
        return;
    variableLines.erase(variableLines.begin() + selected);
    variables->Delete(static_cast<unsigned>(selected));
}

// Builds a target line in the same way: "L1:w=0.5+-0.01" for an element with a tolerance, or
// "round=1" for the whole design without one.
void SolveWindow::addTarget(wxCommandEvent& /*event*/)
{
    std::string value, tolerance;
    if (!typedNumber(targetValue, value)) {
        showStatus("The target value must be a number.");
        return;
    }
    // The tolerance is optional: a blank field leaves "+-" out of the line, while anything else
    // must be a number.
    const bool tolerant = !targetTolerance->GetValue().Strip(wxString::both).empty();
    if (tolerant && !typedNumber(targetTolerance, tolerance)) {
        showStatus("The tolerance must be a number.");
        return;
    }
    const std::string element = utf8(targetElement->GetStringSelection());
    const std::string quantity = utf8(targetQuantity->GetStringSelection());
    const std::string line = (element == wholeDesign ? quantity : element + ":" + quantity) + "=" + value
                             + (tolerant ? "+-" + tolerance : std::string());
    std::string why;
    if (!SolveProblem::parseTarget(calls.design(), line, &why)) {
        showStatus(fromUtf8(why));
        return;
    }
    targetLines.push_back(line);
    targets->Append(fromUtf8(line));
    showStatus(wxEmptyString);
}

void SolveWindow::removeTarget(wxCommandEvent& /*event*/)
{
    const int selected = targets->GetSelection();
    if (selected == wxNOT_FOUND)
        return;
    // Same index in both, which keeps the lines and the list box in step.
    targetLines.erase(targetLines.begin() + selected);
    targets->Delete(static_cast<unsigned>(selected));
}

// Parses the stored lines again on the design to be searched, since an element they name may have
// been renamed or removed after they were added. The first line that no longer fits is shown with
// its reason and nothing is returned.
std::optional<SolveProblem> SolveWindow::problem(const Setup& design)
{
    SolveProblem p;
    std::string why;
    for (const std::string& line : variableLines) {
        const bool move = line.rfind("move ", 0) == 0;
        const std::optional<SolveProblem::Variable> v = move ? SolveProblem::parseMove(design, line.substr(5), &why)
                                                             : SolveProblem::parseVariable(design, line, &why);
        if (!v) {
            showStatus(fromUtf8(line + ": " + why));
            return std::nullopt;
        }
        p.variables.push_back(*v);
    }
    for (const std::string& line : targetLines) {
        const std::optional<SolveProblem::Target> t = SolveProblem::parseTarget(design, line, &why);
        if (!t) {
            showStatus(fromUtf8(line + ": " + why));
            return std::nullopt;
        }
        p.targets.push_back(*t);
    }
    // A blank margin leaves the problem's own default in force.
    if (!margin->GetValue().Strip(wxString::both).empty()) {
        double m = 0.0;
        // Written as negated comparisons so that NaN, for which each comparison is false, is
        // refused too.
        if (!numbertext::parseWholeNumber(utf8(margin->GetValue()), m) || !(m >= 0.0) || !(m < 1.0)) {
            showStatus("The margin must be a number from 0 to below 1.");
            return std::nullopt;
        }
        p.margin = m;
    }
    double s = 0.0;
    // The limit of 1e15 is tested before the cast, which keeps the conversion to long long in
    // range. 2.5 becomes 2 there and is refused for not being equal; NaN already fails the first
    // comparison.
    if (!numbertext::parseWholeNumber(utf8(seed->GetValue()), s) || !(s >= 0.0) || s > 1e15
        || s != static_cast<double>(static_cast<long long>(s))) {
        showStatus("The seed must be a whole number from 0.");
        return std::nullopt;
    }
    p.seed = static_cast<std::uint64_t>(s);
    return p;
}

bool SolveWindow::previewOnScreen() const
{
    // An edit made after the preview makes the two designs differ, and the preview then no longer
    // counts as being on screen.
    return shown && calls.design() == *shown;
}

void SolveWindow::endPreview()
{
    // The original is put back only over an untouched preview; otherwise this would throw away
    // what the user has done since. `shown` is cleared either way, so a second call does nothing.
    if (previewOnScreen())
        calls.preview(original);
    shown.reset();
}

void SolveWindow::solve(wxCommandEvent& /*event*/)
{
    // Must come before the design is read, or the search would start from the previewed solution
    // instead of the user's own design.
    endPreview();
    original = calls.design();
    // On a refusal the preview is already gone, but the earlier solutions stay in `found` and in
    // the list.
    const std::optional<SolveProblem> p = problem(original);
    if (!p)
        return;
    // A progress window with Cancel appears only for a search that lasts.
    std::unique_ptr<wxProgressDialog> progress;
    const auto start = std::chrono::steady_clock::now();
    // Called during the search; a false result asks it to stop. It stays true until the progress
    // window exists, which is made at the first report after 500 ms, and then turns false once
    // Cancel is pressed. A fraction of 0.25 shows as 250 of 1000.
    const Solver::Progress report = [&](double fraction) {
        if (!progress && std::chrono::steady_clock::now() - start > std::chrono::milliseconds(500))
            progress = std::make_unique<wxProgressDialog>("Solve", "Searching for solutions ...", 1000, this,
                                                          wxPD_CAN_ABORT | wxPD_AUTO_HIDE | wxPD_ELAPSED_TIME);
        return !progress || progress->Update(static_cast<int>(fraction * 1000));
    };
    std::string why;
    found = Solver::solve(original, *p, report, &why);
    // Closes the progress window, if there was one, before the results are filled in.
    progress.reset();
    // The old rows go even when the search has failed, as they would point into a result that has
    // been replaced.
    solutions->DeleteAllItems();
    details->ChangeValue(wxEmptyString);
    if (!found) {
        showStatus(fromUtf8(why));
        return;
    }
    showStatus(found->converged ? wxString::Format("%zu solution(s).", found->solutions.size())
                                : wxString("No solution within the tolerances; the best compromise."));
    // Row i of the list is solution i of `found`, and solutionSelected() and apply() rely on that;
    // the number on display counts from 1.
    for (std::size_t i = 0; i < found->solutions.size(); ++i) {
        const Solver::Solution& s = found->solutions[i];
        std::string values;
        for (const auto& v : s.values)
            values += (values.empty() ? "" : "; ") + v.first + " = " + numbertext::formatShortest(v.second);
        const long row = solutions->InsertItem(static_cast<long>(i), wxString::Format("%zu", i + 1));
        solutions->SetItem(row, 1, fromUtf8(numbertext::formatShortest(s.residual)));
        solutions->SetItem(row, 2, s.converged ? "yes" : "no");
        solutions->SetItem(row, 3, fromUtf8(values));
    }
    // Selecting the row sends the selection event, so the first solution is previewed at once.
    if (!found->solutions.empty())
        solutions->SetItemState(0, wxLIST_STATE_SELECTED, wxLIST_STATE_SELECTED);
}

// Works on a copy of `base` and returns nothing when there is no such solution or when its changes
// do not apply to that design.
std::optional<Setup> SolveWindow::designOf(std::size_t solution, const Setup& base) const
{
    if (!found || solution >= found->solutions.size())
        return std::nullopt;
    Setup design = base;
    if (!Solver::command(base, found->solutions[solution]).applyTo(design))
        return std::nullopt;
    return design;
}

void SolveWindow::solutionSelected(wxListEvent& event)
{
    const long i = event.GetIndex();
    if (i < 0 || !found)
        return;
    const Solver::Solution& s = found->solutions[static_cast<std::size_t>(i)];
    std::string text;
    for (const auto& t : s.targets)
        text += t.first + " achieved " + numbertext::formatShortest(t.second) + "\n";
    // One line for each pair of an outer and an inner entry, written as the derivative of the
    // first with respect to the second.
    for (const auto& row : s.sensitivity)
        for (const auto& v : row.second)
            text += "d(" + row.first + ")/d(" + v.first + ") = " + numbertext::formatShortest(v.second) + "\n";
    details->ChangeValue(fromUtf8(text));
    // The design changed since the solutions were found (an edit, another
    // design opened): the solutions are shown on it as it is now.
    if (shown ? !previewOnScreen() : !(calls.design() == original))
        original = calls.design();
    // While a preview is on screen `original` has stayed as it was, so going from one solution to
    // the next starts from the same design and the changes do not add up.
    if (const std::optional<Setup> design = designOf(static_cast<std::size_t>(i), original)) {
        calls.preview(*design);
        // Read back rather than copied from *design, so that previewOnScreen() later compares with
        // what the program really holds.
        shown = calls.design();
    }
}

void SolveWindow::apply(wxCommandEvent& /*event*/)
{
    // Gives -1 when no row is selected, which ends in the message below.
    const long i = solutions->GetNextItem(-1, wxLIST_NEXT_ALL, wxLIST_STATE_SELECTED);
    // The step is taken from the design as it was before the preview, or
    // from the design as it is when something else has replaced the preview.
    endPreview();
    // Read after the preview has ended: either the restored original or the design as changed
    // since. The solution is put onto this one, so later edits are kept.
    const Setup base = calls.design();
    const std::optional<Setup> design = i >= 0 ? designOf(static_cast<std::size_t>(i), base) : std::nullopt;
    if (!design) {
        showStatus("Solve, then select the solution to apply.");
        return;
    }
    calls.apply(*design);
    // The applied design is the new starting point. `shown` is empty by now, so selecting another
    // solution previews it on top of this design.
    original = calls.design();
    showStatus("Applied: Edit > Undo Apply Solution takes it back.");
}

void SolveWindow::closing(wxCloseEvent& event)
{
    // Closing without Apply takes the preview back.
    endPreview();
    // Lets the default handling destroy the window; without it the window would stay open.
    event.Skip();
}
