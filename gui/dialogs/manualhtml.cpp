/*
 * Turns Markdown into an HTML page in three passes, each working on the whole text as a string.
 * Pipe tables are first replaced by ready-made HTML blocks, then cmark renders everything, and
 * last the finished HTML is searched for headings, which get named anchors. The order matters:
 * cmark has to meet the tables already as HTML, and the headings exist as tags only after it has
 * run. Table cells go through cmark one by one while their table is built. No state is kept
 * between calls.
 */
#include "gui/dialogs/manualhtml.h"

#include <cmark.h>

#include <cctype>
#include <cstdlib>
#include <map>
#include <sstream>
#include <vector>

namespace {

std::string cmarkHtml(const std::string& markdown)
{
    // The raw HTML option is needed for the tables inserted by withTables: without it cmark would
    // leave them out of its output. The buffer is allocated by cmark and has to be freed here,
    // after the copy.
    char* html = cmark_markdown_to_html(markdown.data(), markdown.size(),
                                        CMARK_OPT_DEFAULT | CMARK_OPT_UNSAFE);
    std::string out = html ? html : "";
    std::free(html);
    return out;
}

// One table cell as inline Markdown: cmark wraps a lone line in a paragraph,
// which inside a cell would only add space.
std::string inlineHtml(const std::string& text)
{
    std::string html = cmarkHtml(text);
    const std::string open = "<p>";
    const std::string close = "</p>\n";
    // The size test keeps the two tags from overlapping. A cell that cmark renders as something
    // other than a paragraph keeps its tags.
    if (html.compare(0, open.size(), open) == 0 && html.size() >= open.size() + close.size()
        && html.compare(html.size() - close.size(), close.size(), close) == 0)
        html = html.substr(open.size(), html.size() - open.size() - close.size());
    while (!html.empty() && html.back() == '\n')
        html.pop_back();
    return html;
}

std::string trim(const std::string& s)
{
    std::size_t b = 0;
    std::size_t e = s.size();
    // The cast matters for UTF-8 bytes, which can be negative as plain char; isspace is undefined
    // for such values.
    while (b < e && std::isspace(static_cast<unsigned char>(s[b])))
        ++b;
    while (e > b && std::isspace(static_cast<unsigned char>(s[e - 1])))
        --e;
    return s.substr(b, e - b);
}

// Splits a row into trimmed cells. The outer pipes go first, so "| a | b |" gives "a" and "b"
// without empty cells at the ends.
std::vector<std::string> cells(const std::string& line)
{
    std::string body = trim(line);
    if (!body.empty() && body.front() == '|')
        body.erase(0, 1);
    if (!body.empty() && body.back() == '|')
        body.pop_back();
    std::vector<std::string> out;
    std::string cell;
    bool inCode = false;  // a pipe inside `code` belongs to the code
    for (std::size_t i = 0; i < body.size(); ++i) {
        const char c = body[i];
        // Tested before the backtick and the plain pipe, so an escaped pipe never splits, even
        // inside code: "a \| b | c" gives "a | b" and "c".
        if (c == '\\' && i + 1 < body.size() && body[i + 1] == '|') {
            cell += '|';
            ++i;
        } else if (c == '`') {
            inCode = !inCode;
            cell += c;
        } else if (c == '|' && !inCode) {
            out.push_back(trim(cell));
            cell.clear();
        } else {
            cell += c;
        }
    }
    // The last cell has no pipe after it, so it is added here; an empty row therefore still yields
    // one empty cell.
    out.push_back(trim(cell));
    return out;
}

bool isTableRow(const std::string& line)
{
    const std::string t = trim(line);
    return t.size() >= 2 && t.front() == '|';
}

bool isDelimiterRow(const std::string& line)
{
    if (!isTableRow(line))
        return false;
    bool dash = false;
    for (const char c : trim(line)) {
        if (c == '-')
            dash = true;
        else if (c != '|' && c != ':' && c != ' ' && c != '\t')
            return false;
    }
    // At least one dash is required, so a row of empty cells such as "| |" is no delimiter.
    return dash;
}

// The table as one HTML block: no blank line inside, one after it, so that
// CommonMark passes it through whole.
std::string tableHtml(const std::vector<std::string>& rows)
{
    std::ostringstream out;
    out << "<table border=\"1\" cellspacing=\"0\" cellpadding=\"4\">\n";
    for (std::size_t r = 0; r < rows.size(); ++r) {
        if (r == 1)
            continue;  // the delimiter row
        const char* tag = r == 0 ? "th" : "td";
        out << "<tr>";
        for (const std::string& cell : cells(rows[r]))
            out << '<' << tag << " valign=\"top\">" << inlineHtml(cell) << "</" << tag << '>';
        out << "</tr>\n";
    }
    out << "</table>\n\n";
    return out.str();
}

bool isFence(const std::string& line)
{
    const std::string t = trim(line);
    return t.compare(0, 3, "```") == 0 || t.compare(0, 3, "~~~") == 0;
}

std::string withTables(const std::string& markdown)
{
    std::vector<std::string> lines;
    std::istringstream in(markdown);
    for (std::string line; std::getline(in, line);)
        lines.push_back(line);

    std::string out;
    bool fenced = false;
    for (std::size_t i = 0; i < lines.size(); ++i) {
        if (isFence(lines[i]))
            fenced = !fenced;
        // A table starts only where a row is directly followed by a delimiter row, which is why
        // tableHtml can skip row 1 unseen.
        if (!fenced && isTableRow(lines[i]) && i + 1 < lines.size()
            && isDelimiterRow(lines[i + 1])) {
            std::vector<std::string> rows;
            while (i < lines.size() && isTableRow(lines[i]))
                rows.push_back(lines[i++]);
            // The inner loop stops one past the table and the for loop adds one more: for rows 3
            // to 6, i goes from 7 back to 6, then on to 7.
            --i;
            out += "\n" + tableHtml(rows);
            continue;
        }
        out += lines[i];
        out += '\n';
    }
    return out;
}

// Decodes in a single pass, so "&amp;lt;" becomes "&lt;" and not "<".
std::string textOf(const std::string& html)
{
    std::string text;
    bool inTag = false;
    for (std::size_t i = 0; i < html.size(); ++i) {
        const char c = html[i];
        if (c == '<') {
            inTag = true;
        } else if (c == '>') {
            inTag = false;
        } else if (!inTag) {
            if (c == '&') {
                static const std::pair<const char*, char> entities[] = {
                    {"&amp;", '&'}, {"&lt;", '<'}, {"&gt;", '>'}, {"&quot;", '"'}, {"&#39;", '\''}};
                bool decoded = false;
                for (const auto& e : entities) {
                    const std::string name = e.first;
                    if (html.compare(i, name.size(), name) == 0) {
                        text += e.second;
                        // Stops on the entity's last character, since the loop itself steps past
                        // it.
                        i += name.size() - 1;
                        decoded = true;
                        break;
                    }
                }
                if (!decoded)
                    text += c;
            } else {
                text += c;
            }
        }
    }
    return text;
}

std::string withAnchors(const std::string& html)
{
    std::map<std::string, int> used;
    std::string out;
    std::size_t pos = 0;
    while (true) {
        const std::size_t open = html.find("<h", pos);
        if (open == std::string::npos || open + 4 > html.size()) {
            out += html.substr(pos);
            break;
        }
        const char level = html[open + 2];
        // Other tags that begin with "<h", such as "<hr />", are copied through; the search
        // resumes after those two characters so that it moves on.
        if (level < '1' || level > '6' || html[open + 3] != '>') {
            out += html.substr(pos, open + 2 - pos);
            pos = open + 2;
            continue;
        }
        const std::string closeTag = std::string("</h") + level + ">";
        const std::size_t close = html.find(closeTag, open);
        if (close == std::string::npos) {
            out += html.substr(pos);
            break;
        }
        const std::size_t contentStart = open + 4;
        const std::string content = html.substr(contentStart, close - contentStart);
        std::string name = manualhtml::anchorName(textOf(content));
        // The old count is the number of earlier headings with this name: three headings "Setup"
        // become "setup", "setup-1" and "setup-2".
        const int seen = used[name]++;
        if (seen > 0)
            name += "-" + std::to_string(seen);
        out += html.substr(pos, contentStart - pos);
        out += "<a name=\"" + name + "\"></a>" + content + closeTag;
        pos = close + closeTag.size();
    }
    return out;
}

}  // namespace

namespace manualhtml {

std::string anchorName(const std::string& heading)
{
    std::string name;
    for (const char ch : heading) {
        const unsigned char c = static_cast<unsigned char>(ch);
        // Bytes from 0x80 up are kept, so that multi-byte UTF-8 letters survive. Each blank gives
        // its own hyphen: "A & B" becomes "a--b".
        if (std::isalnum(c) || c == '-' || c == '_' || c >= 0x80)
            name += static_cast<char>(std::tolower(c));
        else if (c == ' ')
            name += '-';
    }
    return name;
}

std::string render(const std::string& markdown)
{
    return "<html><head><meta http-equiv=\"Content-Type\" content=\"text/html; charset=utf-8\">"
           "</head><body>\n"
           + withAnchors(cmarkHtml(withTables(markdown))) + "</body></html>\n";
}

}  // namespace manualhtml
