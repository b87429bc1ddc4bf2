#include "gui/dialogs/ManualWindow.h"

#include "gui/dialogs/manualhtml.h"

#include <wx/filename.h>
#include <wx/html/htmlwin.h>
#include <wx/sizer.h>
#include <wx/stdpaths.h>
#include <wx/utils.h>

#include <fstream>
#include <sstream>
#include <string>

namespace {

// The toolkit would try to load every link as a page of its own; the manual
// needs jumps within the page and its sibling files rendered from Markdown.
class ManualPage : public wxHtmlWindow {
public:
    explicit ManualPage(ManualWindow* window)
        : wxHtmlWindow(window, wxID_ANY, wxDefaultPosition, wxDefaultSize,
                       wxHW_DEFAULT_STYLE),
          manual(window)
    {
    }

    void OnLinkClicked(const wxHtmlLinkInfo& link) override
    {
        const wxString href = link.GetHref();
        if (href.StartsWith("#")) {
            ScrollToAnchor(href.Mid(1));
            return;
        }
        if (href.Contains("://") || href.StartsWith("mailto:")) {
            wxLaunchDefaultBrowser(href);
            return;
        }
        // Another Markdown file of the manual's folder, perhaps with an anchor.
        const wxString target = href.BeforeFirst('#');
        const wxString anchor = href.AfterFirst('#');
        wxFileName sibling(target);
        sibling.MakeAbsolute(wxFileName(manual->shownFile()).GetPath());
        if (sibling.GetExt() == "md" && manual->show(sibling.GetFullPath()) && !anchor.empty())
            ScrollToAnchor(anchor);
    }

private:
    ManualWindow* manual;
};

bool readAll(const wxString& file, std::string& text)
{
    std::ifstream in(std::string(file.fn_str()), std::ios::binary);
    if (!in)
        return false;
    std::ostringstream all;
    all << in.rdbuf();
    text = all.str();
    return !in.bad();
}

wxString escaped(const wxString& text)
{
    wxString out;
    for (const wxUniChar c : text) {
        if (c == '<')
            out += "&lt;";
        else if (c == '>')
            out += "&gt;";
        else if (c == '&')
            out += "&amp;";
        else
            out += c;
    }
    return out;
}

}  // namespace

ManualWindow::ManualWindow(wxWindow* owner)
    : wxFrame(owner, wxID_ANY, "Quon Manual", wxDefaultPosition, wxSize(820, 760)),
      html(new ManualPage(this))
{
    wxBoxSizer* sizer = new wxBoxSizer(wxVERTICAL);
    sizer->Add(html, 1, wxEXPAND, 0);
    SetSizer(sizer);
}

ManualWindow* ManualWindow::open(wxWindow* owner)
{
    for (wxWindow* child : owner->GetChildren()) {
        if (ManualWindow* shown = dynamic_cast<ManualWindow*>(child)) {
            shown->Show();
            shown->Raise();
            return shown;
        }
    }
    ManualWindow* window = new ManualWindow(owner);
    window->show(file());
    window->Show();
    return window;
}

wxString ManualWindow::file()
{
    wxFileName installed(wxStandardPaths::Get().GetExecutablePath());
    installed.RemoveLastDir();
    installed.AppendDir("share");
    installed.AppendDir("quon");
    installed.SetFullName("manual.md");
    if (installed.FileExists())
        return installed.GetFullPath();
#ifdef QUON_SOURCE_DOCS_DIR
    const wxString source = wxString(QUON_SOURCE_DOCS_DIR) + "/manual.md";
    if (wxFileExists(source))
        return source;
#endif
    return wxString();
}

bool ManualWindow::show(const wxString& markdownFile)
{
    std::string text;
    if (markdownFile.empty() || !readAll(markdownFile, text)) {
        html->SetPage("<html><body><p>The manual could not be found"
                      + (markdownFile.empty() ? wxString(".")
                                              : " at \"" + escaped(markdownFile) + "\".")
                      + "</p></body></html>");
        return false;
    }
    current = markdownFile;
    html->SetPage(wxString::FromUTF8(manualhtml::render(text).c_str()));
    return true;
}
