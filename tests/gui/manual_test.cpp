// The manual inside the program: Help > Manual ... opens it rendered from
// docs/manual.md, a click on an internal link jumps to its heading, and the
// rendering keeps what plain CommonMark would lose (tables, heading anchors).
#include "tests/gui/harness.h"
#include "tests/gui/mainwindowfixture.h"

#include "gui/dialogs/ManualWindow.h"
#include "gui/dialogs/manualhtml.h"

#include <gtest/gtest.h>
#include <wx/html/htmlcell.h>
#include <wx/html/htmlwin.h>

#include <fstream>
#include <regex>
#include <set>
#include <sstream>
#include <string>

namespace {

ManualWindow* manualOf(wxWindow* owner)
{
    for (wxWindow* child : owner->GetChildren())
        if (ManualWindow* manual = dynamic_cast<ManualWindow*>(child))
            return manual;
    return nullptr;
}

// The first cell, in reading order, that links to `href`.
const wxHtmlCell* linkCell(const wxHtmlCell* cell, const wxString& href)
{
    for (; cell; cell = cell->GetNext()) {
        if (const wxHtmlLinkInfo* link = cell->GetLink(); link && link->GetHref() == href)
            return cell;
        if (const wxHtmlCell* inner = linkCell(cell->GetFirstChild(), href))
            return inner;
    }
    return nullptr;
}

// A left click as the toolkit delivers it, at a point of the page's
// visible area.
void click(wxHtmlWindow* page, const wxPoint& at)
{
    for (wxEventType type : {wxEVT_LEFT_DOWN, wxEVT_LEFT_UP}) {
        wxMouseEvent event(type);
        event.SetEventObject(page);
        event.m_x = at.x;
        event.m_y = at.y;
        event.m_leftDown = type == wxEVT_LEFT_DOWN;
        page->GetEventHandler()->ProcessEvent(event);
    }
}

int scrolledPixels(const wxHtmlWindow* page)
{
    int unitX = 0;
    int unitY = 0;
    page->GetScrollPixelsPerUnit(&unitX, &unitY);
    return page->GetViewStart().y * unitY;
}

std::string manualText()
{
    std::ifstream in(std::string(ManualWindow::file().fn_str()));
    std::ostringstream all;
    all << in.rdbuf();
    return all.str();
}

using Manual = MainWindowFixture;

}  // namespace

TEST_F(Manual, OpensFromTheHelpMenuAndFollowsAnInternalLink)
{
    ASSERT_TRUE(guitest::chooseMenuItem(window, 530));
    ManualWindow* manual = manualOf(window);
    ASSERT_NE(manual, nullptr) << "no manual window";
    ASSERT_TRUE(guitest::waitFor([&] { return manual->IsShownOnScreen(); }));
    EXPECT_TRUE(manual->shownFile().EndsWith("manual.md")) << manual->shownFile();

    wxHtmlWindow* page = manual->page();
    ASSERT_TRUE(page->GetInternalRepresentation());
    ASSERT_EQ(scrolledPixels(page), 0) << "a new manual starts at its top";
    const wxString target = "the-elements";
    const wxHtmlCell* anchor = page->GetInternalRepresentation()->Find(wxHTML_COND_ISANCHOR, &target);
    ASSERT_NE(anchor, nullptr) << "no anchor at the heading \"The elements\"";
    const int anchorY = anchor->GetAbsPos().y;
    ASSERT_GT(anchorY, page->GetClientSize().y) << "the heading must lie below the first screen";

    // The table of contents at the top links to the heading.
    const wxHtmlCell* link = linkCell(page->GetInternalRepresentation(), "#" + target);
    ASSERT_NE(link, nullptr) << "no link to #" << target;
    const wxPoint at = link->GetAbsPos() + wxPoint(2, link->GetHeight() / 2);
    ASSERT_LT(at.y, page->GetClientSize().y) << "the link is on the first screen";
    click(page, at);

    EXPECT_TRUE(guitest::waitFor([&] { return scrolledPixels(page) > 0; }))
        << "the click did not move the page";
    // The heading now stands near the top of the visible page (the toolkit
    // scrolls in whole units and keeps a little room above it).
    const int top = scrolledPixels(page);
    EXPECT_LE(top, anchorY);
    EXPECT_LT(anchorY - top, page->GetClientSize().y / 4);
    EXPECT_TRUE(manual->shownFile().EndsWith("manual.md")) << "still the same page";

    // Asking again brings the same window forward rather than a second one.
    ASSERT_TRUE(guitest::chooseMenuItem(window, 530));
    int manuals = 0;
    for (wxWindow* child : window->GetChildren())
        manuals += dynamic_cast<ManualWindow*>(child) ? 1 : 0;
    EXPECT_EQ(manuals, 1);
}

TEST_F(Manual, EveryInternalLinkOfTheManualHasItsHeading)
{
    const std::string html = manualhtml::render(manualText());
    ASSERT_FALSE(html.empty());
    std::set<std::string> anchors;
    const std::regex anchor("<a name=\"([^\"]*)\">");
    for (std::sregex_iterator it(html.begin(), html.end(), anchor), end; it != end; ++it)
        anchors.insert((*it)[1]);
    const std::regex link("href=\"#([^\"]*)\"");
    int links = 0;
    for (std::sregex_iterator it(html.begin(), html.end(), link), end; it != end; ++it, ++links)
        EXPECT_TRUE(anchors.count((*it)[1])) << "#" << (*it)[1] << " leads nowhere";
    EXPECT_GT(links, 0);
}

TEST(ManualHtml, HeadingsGetTheAnchorsTheirLinksUse)
{
    const struct {
        const char* heading;
        const char* name;
    } cases[] = {
        {"The elements", "the-elements"},
        {"Reading the numbers: inf, no beam, nan", "reading-the-numbers-inf-no-beam-nan"},
        {"Stable, unstable and degenerate", "stable-unstable-and-degenerate"},
        {"The command line: quon-cli", "the-command-line-quon-cli"},
        {"snake_case and CAPS", "snake_case-and-caps"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(manualhtml::anchorName(c.heading), c.name) << c.heading;

    // Markup in a heading does not reach the name; a repeated heading gets a
    // number, so that each link still has one place to go.
    const std::string html = manualhtml::render("## The `quon` module\n\n## Notes\n\n## Notes\n");
    EXPECT_NE(html.find("<a name=\"the-quon-module\">"), std::string::npos) << html;
    EXPECT_NE(html.find("<a name=\"notes\">"), std::string::npos) << html;
    EXPECT_NE(html.find("<a name=\"notes-1\">"), std::string::npos) << html;
}

TEST(ManualHtml, PipeTablesBecomeTablesOutsideCodeOnly)
{
    const std::string table = "| Kind | Parameter |\n|---|---|\n| Lens | `f` (mm) |\n";
    const std::string html = manualhtml::render("Before.\n" + table + "After.\n");
    EXPECT_NE(html.find("<th valign=\"top\">Kind</th>"), std::string::npos) << html;
    EXPECT_NE(html.find("<td valign=\"top\"><code>f</code> (mm)</td>"), std::string::npos) << html;
    EXPECT_NE(html.find("<p>After.</p>"), std::string::npos) << "text after the table " << html;

    const std::string fenced = manualhtml::render("```\n" + table + "```\n");
    EXPECT_EQ(fenced.find("<table"), std::string::npos) << "a table shown as code stays code";
    EXPECT_NE(fenced.find("| Kind | Parameter |"), std::string::npos) << fenced;
}
