#pragma once
// What the panel says about itself: each control's name for assistive technology and its
// tooltip (what it does, and its keys), the 3-D view as a named graphic, and the help text.

#include <string>

class CQuorvelDlg;

constexpr unsigned IDS_HELP = 140;

// Names and describes the hosted controls and the 3-D view (once the controls exist).
void DescribePanel(CQuorvelDlg& dlg);
// The help text from the string table, in the user's language: Markdown, with headings and tables.
std::string HelpText();
// The help text as the HELP key shows it: a page of rich text.
std::string HelpPage();
// A position as it is read out: "X 15, Z −20" (a true minus sign, as it is spoken).
std::string SpokenNumber(int n);
