// The manual as the program shows it: Markdown (CommonMark, rendered with
// cmark) turned into the HTML that the toolkit's HTML window understands.
// Free of the toolkit, so it can be checked without a display.
//
// Two things plain CommonMark does not give, and the manual needs:
// - pipe tables ("| a | b |" over "|---|---|"), which cmark leaves as text;
//   they become HTML tables whose cells are rendered as inline Markdown;
// - an anchor at every heading, so that "[...](#the-elements)" jumps there.
//   The name is the heading's text in lower case, blanks turned into hyphens
//   and everything but letters, digits, hyphens and underscores dropped (the
//   common convention of Markdown viewers, so the same links work when the
//   file is read elsewhere); a repeated name gets "-1", "-2", ...
#ifndef QUON_GUI_DIALOGS_MANUALHTML_H
#define QUON_GUI_DIALOGS_MANUALHTML_H

#include <string>

namespace manualhtml {

// A whole HTML document for the Markdown text (UTF-8 in, UTF-8 out). Raw
// HTML in the text is passed through: the manual is the program's own file.
std::string render(const std::string& markdown);

// The anchor name of a heading whose text (tags already removed, entities
// decoded) is `heading`.
std::string anchorName(const std::string& heading);

}  // namespace manualhtml

#endif  // QUON_GUI_DIALOGS_MANUALHTML_H
