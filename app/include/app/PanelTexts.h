#pragma once
// What the panel says about itself: each control's name for assistive technology and its
// tooltip (what it does, and its keys), the 3-D view as a named graphic, and the help text.

#include <string>

class CQuorvelDlg;

constexpr unsigned IDS_HELP = 140;

// Names and describes the hosted controls and the 3-D view (once the controls exist).
void DescribePanel(CQuorvelDlg& dlg);
// The help text from the string table, in the user's language.
std::string HelpText();
// A position as it is read out: "X 15, Z −20" (a true minus sign, as it is spoken).
std::string SpokenNumber(int n);
