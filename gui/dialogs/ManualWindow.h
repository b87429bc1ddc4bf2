// The manual (docs/manual.md) in a window of its own beside the main window,
// rendered from its Markdown each time it is opened, with working links:
// "#heading" jumps within the page, a link to another Markdown file of the
// same folder (setup-format.md) shows that file, and a web address goes to
// the user's browser.
//
// Installed, the manual lies in share/quon beside the program's bin folder
// (with the examples, not under share/doc, which a system may leave out);
// run from a build tree, in the source tree's docs folder.
#ifndef QUON_GUI_DIALOGS_MANUALWINDOW_H
#define QUON_GUI_DIALOGS_MANUALWINDOW_H

#include <wx/frame.h>
#include <wx/string.h>

class wxHtmlWindow;

class ManualWindow : public wxFrame {
public:
    // Shows the manual for `owner`: the window already open for it comes to
    // the front, else a new one opens (it closes with its owner).
    static ManualWindow* open(wxWindow* owner);
    // The manual's file; empty when there is none.
    static wxString file();

    // Shows a Markdown file; when it cannot be read, the page says so and
    // names the file, and the result is false.
    bool show(const wxString& markdownFile);
    // The file shown now.
    const wxString& shownFile() const { return current; }
    wxHtmlWindow* page() const { return html; }

private:
    explicit ManualWindow(wxWindow* owner);

    wxHtmlWindow* html;
    wxString current;
};

#endif  // QUON_GUI_DIALOGS_MANUALWINDOW_H
